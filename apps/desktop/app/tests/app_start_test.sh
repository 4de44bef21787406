#!/bin/sh
# The executable's answers before it starts anything, run as a user would run it:
#   app_start_test.sh <nortavine executable> "<expected version line>" <scripts/launch>
# --version and --help answer on standard output with exit 0, an unknown option gets the usage on
# standard error with exit 2, and a data folder that is a file stops start-up with one line and
# exit 1. Each run is bounded: an app that opened its window instead would never end by itself.
set -u

app=$1
expected_version=$2
launch=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/nortavine-start.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# run <name> <arguments...>: exit code in $code, output in $work/<name>.out and .err
run() {
    name=$1
    shift
    # The update site is a closed port on this machine: an update check never leaves it.
    QT_QPA_PLATFORM=offscreen NORTAVINE_CREDENTIALS=memory NORTAVINE_DATA_DIR=${data_dir:-$work/data} \
        NORTAVINE_UPDATE_URL=http://127.0.0.1:9 timeout 30 "$app" "$@" >"$work/$name.out" 2>"$work/$name.err"
    code=$?
}

run version --version
[ "$code" -eq 0 ] || fail "--version exited $code"
[ "$(cat "$work/version.out")" = "$expected_version" ] || fail "--version printed '$(cat "$work/version.out")'"
run version_short -v
[ "$(cat "$work/version_short.out")" = "$expected_version" ] || fail "-v printed '$(cat "$work/version_short.out")'"

run help --help
[ "$code" -eq 0 ] || fail "--help exited $code"
for word in "Usage: nortavine" "--help" "--version" "NORTAVINE_DATA_DIR" "NORTAVINE_CREDENTIALS" "lists every variable"; do
    grep -q -e "$word" "$work/help.out" || fail "--help does not mention $word"
done
[ ! -s "$work/help.err" ] || fail "--help wrote to standard error: $(cat "$work/help.err")"

run unknown --verison
[ "$code" -eq 2 ] || fail "an unknown option exited $code"
[ ! -s "$work/unknown.out" ] || fail "an unknown option wrote to standard output"
grep -q "unknown option --verison" "$work/unknown.err" || fail "an unknown option is not named"
grep -q "Usage: nortavine" "$work/unknown.err" || fail "an unknown option does not show the usage"

# Through the launcher scripts/run uses, with no display at all: what only prints needs none,
# the window does and says so.
for option in --version -v --help; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM NORTAVINE_DATA_DIR="$work/data" \
        timeout 30 "$launch" "$app" "$option" >"$work/launch.out" 2>"$work/launch.err"
    code=$?
    [ "$code" -eq 0 ] || fail "the launcher with $option and no display exited $code: $(cat "$work/launch.err")"
    [ -s "$work/launch.out" ] || fail "the launcher with $option and no display printed nothing"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM NORTAVINE_DATA_DIR="$work/data" \
    timeout 30 "$launch" "$app" >"$work/launch.out" 2>"$work/launch.err"
code=$?
[ "$code" -eq 1 ] || fail "the launcher with no display and no option exited $code"
grep -q "there is no display" "$work/launch.err" || fail "the launcher did not say there is no display"

# None of these created the data folder: nothing started.
[ ! -e "$work/data" ] || fail "answering the command line created the data folder"

echo "not a folder" >"$work/file"
data_dir=$work/file
run in_the_way
[ "$code" -eq 1 ] || fail "a data folder in the way exited $code"
expected="Nortavine could not start: the data folder $work/file is not a folder"
[ "$(cat "$work/in_the_way.err")" = "$expected" ] || fail "a data folder in the way wrote '$(cat "$work/in_the_way.err")'"
[ "$(cat "$work/file")" = "not a folder" ] || fail "the file in the way was changed"

data_dir=$work/file/data
run under_a_file
[ "$code" -eq 1 ] || fail "a data folder under a file exited $code"
[ "$(wc -l <"$work/under_a_file.err")" -eq 1 ] || fail "a data folder under a file wrote '$(cat "$work/under_a_file.err")'"
grep -q "^Nortavine could not start: the data folder $work/file/data could not be created: " "$work/under_a_file.err" ||
    fail "a data folder under a file wrote '$(cat "$work/under_a_file.err")'"

[ "$failures" -eq 0 ] || exit 1
echo "all start-up answers as expected"
