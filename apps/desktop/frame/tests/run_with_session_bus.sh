#!/bin/sh
# Runs a test binary inside a private D-Bus session bus, so tests may own well-known names (a
# fake screen-saver service) without touching the desktop's real session.
#   run_with_session_bus.sh <test binary> [gtest arguments...]
# Without dbus-run-session the binary runs as it is and the session-bus tests skip themselves.
set -eu

if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "dbus-run-session is missing: the session-bus tests skip" >&2
    exec "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/nortavine-bus.XXXXXX")
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 700 "$home/run"
status=0
HOME="$home" XDG_RUNTIME_DIR="$home/run" NORTAVINE_TEST_SESSION_BUS=1 \
    dbus-run-session -- "$@" || status=$?
exit "$status"
