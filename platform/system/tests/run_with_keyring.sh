#!/bin/sh
# Runs a test binary inside a private D-Bus session that has a fresh gnome-keyring, created
# and unlocked with a throw-away password in a temporary home, so no real keyring is touched.
#   run_with_keyring.sh <test binary> [gtest arguments...]
# Without dbus-run-session or gnome-keyring-daemon the binary runs as it is and the keyring
# tests skip themselves.
set -eu

if [ "${NORTAVINE_IN_KEYRING_SESSION:-}" = 1 ]; then
    # Inside the private session: start the keyring, wait for it on the bus, run the tests.
    printf 'test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>"$HOME/keyring.log" &
    keyring=$!
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
        tries=$((tries + 1))
        # Up to 30 s, for a loaded machine; a daemon that has already ended is not waited for.
        if [ "$tries" -ge 600 ] || ! kill -0 "$keyring" 2>/dev/null; then
            echo "gnome-keyring did not appear on the bus" >&2
            cat "$HOME/keyring.log" >&2
            kill "$keyring" 2>/dev/null || true
            exit 1
        fi
        sleep 0.05
    done
    status=0
    NORTAVINE_TEST_KEYRING=1 "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "--- gnome-keyring said:" >&2
        cat "$HOME/keyring.log" >&2
    fi
    kill "$keyring" 2>/dev/null || true
    wait "$keyring" 2>/dev/null || true
    exit "$status"
fi

if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1 ||
   ! command -v dbus-send >/dev/null 2>&1; then
    echo "dbus-run-session, dbus-send or gnome-keyring-daemon is missing: the keyring tests skip" >&2
    exec "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/nortavine-keyring.XXXXXX")
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 700 "$home/run"
status=0
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
XDG_RUNTIME_DIR="$home/run" NORTAVINE_IN_KEYRING_SESSION=1 \
    dbus-run-session -- sh "$0" "$@" || status=$?
exit "$status"
