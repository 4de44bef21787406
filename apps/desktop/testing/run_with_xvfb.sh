#!/bin/sh
# Runs a test binary on a private X server, so that it can open real OpenGL windows (Mesa's
# software renderer draws them).
#   run_with_xvfb.sh <test binary> [arguments...]
# Xvfb picks a free display number itself and writes it to the descriptor it is given.
set -eu

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is missing: install xvfb to run $1" >&2
    exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/nortavine-xvfb.XXXXXX")
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
# Blocks until Xvfb is ready and names its display, or has exited (then the line is empty).
display=""
read -r display <"$dir/display" || true
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

# No session bus: without an address libdbus would start one through the X server (and leave it
# running); the test talks to no desktop service.
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" \
    "$@" || status=$?
exit "$status"
