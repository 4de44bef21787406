#!/usr/bin/env bash
# The batches of cmake/GTestBatches.cmake against small GoogleTest programs built here
# (tests/scripts/gtest-batches): printed parameters with square brackets and backslashes lose no
# case, a batch with a skipped case shows as Skipped and one with a failing case as Failed, and a
# listing whose cases do not all land in batches fails a test that says so.
# Usage: gtest_batches_test.sh <source folder>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # check <what> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# Built plainly (no sanitizer: the sanitizer options of the calling run do not fit this build).
env -u CXXFLAGS -u LDFLAGS cmake -S "$root/tests/scripts/gtest-batches" -B "$work" -G Ninja \
  -DNORTAVINE_SOURCE_DIR="$root" -DCMAKE_BUILD_TYPE=Debug >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
ctest --test-dir "$work" --output-on-failure >"$work/ctest.log" 2>&1 || true
cat "$work/ctest.log"

status_of() { grep -E "Test +#[0-9]+: $1 \.+" "$work/ctest.log" | grep -oE '(Passed|Failed|Skipped|Not Run)' | head -1; }
runs_of_marks() { [[ $(grep -c '^\[ RUN      \] Printed/Marks.Case/' "$work/ctest.log") -eq 6 ]]; }

check "every case of the bracketed parameters runs" runs_of_marks
check "the batch with the failing case fails" test "$(status_of 'marks_tests\.Printed/Marks')" = "Failed"
check "the batch with a skipped case shows as Skipped" test "$(status_of 'skipping_tests\.SomeSkip')" = "Skipped"
check "the batch with no skipped case passes" test "$(status_of 'skipping_tests\.NoneSkip')" = "Passed"
check "a listing the batches cannot take whole fails" test "$(status_of 'odd_listing\.listing')" = "Failed"
check "and says how many cases were lost" grep -q "odd_listing lists 2 cases, but its batches hold 1" "$work/ctest.log"
echo "$((6 - failures)) passed, $failures failed"
((failures == 0))
