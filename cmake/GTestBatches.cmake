# Runs inside CTest, before the tests: lists the cases of one GoogleTest program and declares a
# CTest test for each batch of up to BATCH consecutive cases of one suite, run in one process
# with --gtest_filter. A process of a sanitizer build costs far more to start than most of our
# cases take, so one process a case spent most of a test run starting programs. Each batch is
# named after its program and suite ("program.Suite", or "program.Suite (part 2 of 3)"); a
# failure's output names the case.
# To run one case alone: the program with --gtest_filter=Suite.Case.
#
# A batch whose cases all passed but some were skipped ends with exit code 77 (the test programs
# do so when NORTAVINE_SKIPPED_EXIT_CODE asks for it: tests/support/skipped_exit_code.cpp), which
# CTest shows as Skipped, as it would show one skipped case. A program whose listed cases do not
# all land in a batch gets one more test, "<program>.listing", that fails and says so.
#
# Included twice: by the project at configure time (nortavine_add_gtest_batches) and by CTest
# before the tests (nortavine_write_gtest_batches); run with -P and NORTAVINE_BATCH_ERROR, it is
# the failing command of that listing test.
if(DEFINED NORTAVINE_BATCH_ERROR)
  message(FATAL_ERROR "${NORTAVINE_BATCH_ERROR}")
endif()
set(NORTAVINE_GTEST_BATCHES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")
set(NORTAVINE_SKIPPED_EXIT_CODE 77)

# nortavine_add_gtest_batches(<target> [PROCESSORS <n>] [COST <seconds>] [LABELS ...])
# Declares the cases of a GoogleTest program to CTest in batches of up to 16 cases of one suite,
# each batch one process, listed again whenever the program is newer than the list. Each case
# keeps 120 seconds of time limit, up to ten minutes a batch. PROCESSORS: how many of CTest's
# parallel places each batch takes (1 unless the program keeps several processors busy). COST:
# about how long a batch takes, so that CTest starts the long ones first (a test run with no
# times of its own yet, as on a fresh clone, otherwise ends waiting for the last long one).
function(nortavine_add_gtest_batches target)
  cmake_parse_arguments(ARG "" "PROCESSORS;COST" "LABELS" ${ARGN})
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(batches "${base}_batches.cmake")
  file(GENERATE OUTPUT "${base}_batches_include.cmake" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${batches}]==] OR NOT [==[${batches}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${batches}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT [==[${batches}]==] IS_NEWER_THAN [==[${NORTAVINE_GTEST_BATCHES_SCRIPT}]==])
    include([==[${NORTAVINE_GTEST_BATCHES_SCRIPT}]==])
    nortavine_write_gtest_batches(PROGRAM ${target} EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] OUTPUT [==[${batches}]==]
      CMAKE [==[${CMAKE_COMMAND}]==]
      BATCH 16 TIMEOUT_PER_CASE 120 TIMEOUT_MAX 600 PROCESSORS ${ARG_PROCESSORS} COST ${ARG_COST} LABELS [==[${ARG_LABELS}]==])
  endif()
  include([==[${batches}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_batches_include.cmake")
endfunction()

# Puts back the marks that were kept out of list splitting (see below) in the variable `var`.
macro(_nortavine_restore_marks var)
  set(_marks_left ${placeholders})
  foreach(_mark IN ITEMS "[" "]" "\\")
    list(POP_FRONT _marks_left _placeholder)
    string(REPLACE "${_placeholder}" "${_mark}" ${var} "${${var}}")
  endforeach()
  list(POP_FRONT _marks_left _placeholder)
  string(REPLACE "${_placeholder}" ";" ${var} "${${var}}")
endmacro()

function(nortavine_write_gtest_batches)
  cmake_parse_arguments(ARG "" "PROGRAM;EXECUTABLE;WORKING_DIRECTORY;OUTPUT;BATCH;TIMEOUT_PER_CASE;TIMEOUT_MAX;PROCESSORS;COST;LABELS;CMAKE" "" ${ARGN})
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE listing_errors
                  RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    # The program cannot even list its cases: one test that runs it whole shows why.
    file(WRITE "${ARG_OUTPUT}" "add_test([==[${ARG_EXECUTABLE}]==] [==[${ARG_EXECUTABLE}]==])\n")
    return()
  endif()

  # How many cases the program listed, read from its text before anything else touches it.
  string(REGEX MATCHALL "\n  [^ #\n]" listed_lines "\n${listing}")
  list(LENGTH listed_lines listed_cases)

  # Suites in the order listed, each with its cases. A parameterised name carries a "  # ..."
  # comment after it (the parameter's printed value), which is not part of the name and may hold
  # anything: it goes before the text becomes a list. Square brackets, backslashes and semicolons
  # left anywhere are kept out of CMake's list splitting as CMake's own GoogleTest module does
  # (an unbalanced "[" or a "\" at a line's end would join lines into one element), and put back
  # in the names.
  string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
  set(placeholders "")
  foreach(mark IN ITEMS "[" "]" "\\" ";")
    string(LENGTH "${placeholders}" n)
    set(placeholder "@nortavine_mark_${n}@")
    while(listing MATCHES "${placeholder}")
      set(placeholder "${placeholder}_")
    endwhile()
    string(REPLACE "${mark}" "${placeholder}" listing "${listing}")
    list(APPEND placeholders "${placeholder}")
  endforeach()
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(suite AND line MATCHES "^  ([^ #][^ ]*)")
      list(APPEND cases_${suite} "${suite}${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(out "")
  set(batched_cases 0)
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR batched_cases "${batched_cases} + ${count}")
    string(REGEX REPLACE "\\.$" "" suite_name "${suite}")
    math(EXPR parts "(${count} + ${ARG_BATCH} - 1) / ${ARG_BATCH}")
    # Cases spread evenly over the parts, so no part is a lone straggler.
    math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
    set(part 1)
    set(start 0)
    while(start LESS count)
      list(SUBLIST cases_${suite} ${start} ${per_part} batch)
      list(LENGTH batch in_batch)
      list(JOIN batch ":" filter)
      if(parts EQUAL 1)
        set(name "${ARG_PROGRAM}.${suite_name}")
      else()
        set(name "${ARG_PROGRAM}.${suite_name} (part ${part} of ${parts})")
      endif()
      _nortavine_restore_marks(filter)
      _nortavine_restore_marks(name)
      math(EXPR timeout "${ARG_TIMEOUT_PER_CASE} * ${in_batch}")
      if(timeout GREATER ARG_TIMEOUT_MAX)
        set(timeout ${ARG_TIMEOUT_MAX})
      endif()
      string(APPEND out
        "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==] TIMEOUT ${timeout}"
        " SKIP_RETURN_CODE ${NORTAVINE_SKIPPED_EXIT_CODE} PROCESSORS ${ARG_PROCESSORS} COST ${ARG_COST}"
        " ENVIRONMENT_MODIFICATION [==[NORTAVINE_SKIPPED_EXIT_CODE=set:${NORTAVINE_SKIPPED_EXIT_CODE}]==]")
      if(ARG_LABELS)
        string(APPEND out " LABELS [==[${ARG_LABELS}]==]")
      endif()
      string(APPEND out ")\n")
      math(EXPR start "${start} + ${per_part}")
      math(EXPR part "${part} + 1")
    endwhile()
  endforeach()
  if(NOT batched_cases EQUAL listed_cases)
    set(error "${ARG_PROGRAM} lists ${listed_cases} cases, but its batches hold ${batched_cases}: run it alone with --gtest_list_tests to see which cases the listing could not take")
    string(APPEND out
      "add_test([==[${ARG_PROGRAM}.listing]==] [==[${ARG_CMAKE}]==] [==[-DNORTAVINE_BATCH_ERROR=${error}]==] -P [==[${NORTAVINE_GTEST_BATCHES_SCRIPT}]==])\n")
  endif()
  file(WRITE "${ARG_OUTPUT}" "${out}")
endfunction()
