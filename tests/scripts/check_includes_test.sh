#!/usr/bin/env bash
# scripts/check-includes and its record against a small project configured here with unity
# batches (nothing is built: the check reads the batches and compiles each file alone). One batch
# holds first.cpp, which includes <map>, then two test files: second.cpp uses std::map without
# including it (it builds in the batch only), third.cpp includes what it uses, by way of third.hpp.
# - A file that does not compile alone fails the check, and the record keeps only the one that did.
# - Once mended, only the mended file is compiled; a second run with nothing changed compiles none.
# - A change to a header is seen through the record: third.hpp edited is compiled again, and when
#   it uses std::map without including it, the check fails.
# Usage: check_includes_test.sh <source folder>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
check() { # check <what> <command...>
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/src/tests"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(check_includes_check CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_library(batch STATIC tests/first.cpp tests/second.cpp tests/third.cpp)
set_target_properties(batch PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
CMAKE
cat >"$work/src/tests/first.cpp" <<'CPP'
#include <map>
int first() { return static_cast<int>(std::map<int, int>{{1, 2}}.size()); }
CPP
cat >"$work/src/tests/second.cpp" <<'CPP'
int second() { return static_cast<int>(std::map<int, int>{}.size()); }
CPP
cat >"$work/src/tests/third.hpp" <<'CPP'
#pragma once
inline int third_value() { return 3; }
CPP
cat >"$work/src/tests/third.cpp" <<'CPP'
#include "third.hpp"
int third() { return third_value(); }
CPP

env -u CXXFLAGS cmake -S "$work/src" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }

record=$work/passed
run() { # run <log>: the check with the record, its output in <log>, its exit code in $status
  status=0
  python3 "$root/scripts/check-includes" --tests --record "$record" "$work/build" 2 >"$1" 2>&1 || status=$?
  cat "$1"
}
recorded() { grep -q "/tests/$1\$" "$record"; }
says() { grep -q "$2" "$1"; }

run "$work/one.log"
check "a file that needs an include of its own fails the check" test "$status" -eq 1
check "and is named" says "$work/one.log" "src/tests/second.cpp does not compile alone"
check "the file that compiled alone is recorded" recorded third.cpp
check "the one that did not is not" bash -c "! grep -q second.cpp '$record'"

printf '#include <map>\n' | cat - "$work/src/tests/second.cpp" >"$work/second.cpp"
mv "$work/second.cpp" "$work/src/tests/second.cpp"
run "$work/two.log"
check "once it includes what it uses, the check passes" test "$status" -eq 0
check "compiling only that file" says "$work/two.log" "2 files compile alone (.*1 compiled now"
check "and both are recorded" recorded second.cpp

run "$work/three.log"
check "with nothing changed no file is compiled" says "$work/three.log" "0 compiled now"

printf '#pragma once\ninline int third_value() { return 4; }\n' >"$work/src/tests/third.hpp"
run "$work/four.log"
check "a header that changed has its file compiled again" says "$work/four.log" "1 compiled now"

printf '#pragma once\ninline int third_value() { return static_cast<int>(std::map<int, int>{}.size()); }\n' \
  >"$work/src/tests/third.hpp"
run "$work/five.log"
check "and a header that now needs an include fails the check" test "$status" -eq 1
check "under its file's name" says "$work/five.log" "src/tests/third.cpp does not compile alone"

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
