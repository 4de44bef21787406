#!/usr/bin/env bash
# scripts/deps against a package manager of stand-ins (dpkg-query, apt-get and sudo on PATH, a
# lock file like dpkg's): two runs started at once both end well, the second waiting for the
# first instead of stopping on the lock, and a run that finds the package manager busy with
# someone else's install waits for its lock. Nothing real is installed.
# Usage: deps_lock_test.sh <source folder>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tmp"

# The stand-ins: every package is missing until an install has run; apt-get holds the lock of
# the "package database" while it works and, like the real one, fails at once with exit 100
# when someone else holds it.
cat >"$work/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
[[ -e "$work/installed" ]] && { printf 'install ok installed'; exit 0; }
exit 1
STUB
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
exec 8>>"$work/dpkg.lock"
if ! flock -n 8; then
  echo "E: Could not get lock $work/dpkg.lock. It is held by process 1 (apt-get)" >&2
  exit 100
fi
for arg in "\$@"; do
  case "\$arg" in
    update) echo update >>"$work/calls"; sleep 1 ;;
    install) echo install >>"$work/calls"; sleep 2; touch "$work/installed" ;;
  esac
done
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$work/bin/"*

run_deps() { PATH="$work/bin:$PATH" TMPDIR="$work/tmp" bash "$root/scripts/deps" >"$1" 2>&1; }
fail() { echo "FAILED: $*"; for f in "$work"/out*; do echo "--- $f"; cat "$f"; done; exit 1; }

# Two runs at once.
run_deps "$work/out1" & first=$!
sleep 0.2
run_deps "$work/out2" & second=$!
wait "$first" || fail "the first run failed"
wait "$second" || fail "the second run failed"
[[ $(grep -c install "$work/calls") -eq 1 ]] || fail "the packages were installed $(grep -c install "$work/calls") times, not once"
grep -q "waiting for it to finish" "$work/out2" || fail "the second run did not say it waits"
grep -q "all packages present" "$work/out2" || fail "the second run did not find the packages the first installed"

# Someone else's install holds the lock for a few seconds.
rm -f "$work/installed" "$work/calls" "$work"/out*
exec 7>>"$work/dpkg.lock"
flock 7
(sleep 3; flock -u 7) &
holder=$!
run_deps "$work/out3" || fail "a run that met a busy package manager failed"
wait "$holder"
grep -q "waiting for its lock" "$work/out3" || fail "the run did not say it waits for the lock"
[[ -e "$work/installed" ]] || fail "the packages were not installed after the wait"
echo "1 passed, 0 failed"
