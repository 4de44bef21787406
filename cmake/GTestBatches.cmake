# Runs inside CTest, before the tests: lists the cases of one GoogleTest program and declares a
# CTest test for each batch of up to BATCH consecutive cases of one suite, run in one process
# with --gtest_filter. A process of a sanitizer build costs far more to start than most of our
# cases take, so one process a case spent most of a test run starting programs. Each batch is
# named after its program and suite ("program.Suite", or "program.Suite (part 2 of 3)"); a
# failure's output names the case.
# To run one case alone: the program with --gtest_filter=Suite.Case.
function(nortavine_write_gtest_batches)
  cmake_parse_arguments(ARG "" "PROGRAM;EXECUTABLE;WORKING_DIRECTORY;OUTPUT;BATCH;TIMEOUT_PER_CASE;TIMEOUT_MAX;LABELS" "" ${ARGN})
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

  # Suites in the order listed, each with its cases. Parameterised names carry a "  # ..."
  # comment after the name, which is not part of it.
  string(REPLACE ";" "\\;" listing "${listing}")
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
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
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
      math(EXPR timeout "${ARG_TIMEOUT_PER_CASE} * ${in_batch}")
      if(timeout GREATER ARG_TIMEOUT_MAX)
        set(timeout ${ARG_TIMEOUT_MAX})
      endif()
      string(APPEND out
        "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==] TIMEOUT ${timeout}")
      if(ARG_LABELS)
        string(APPEND out " LABELS [==[${ARG_LABELS}]==]")
      endif()
      string(APPEND out ")\n")
      math(EXPR start "${start} + ${per_part}")
      math(EXPR part "${part} + 1")
    endwhile()
  endforeach()
  file(WRITE "${ARG_OUTPUT}" "${out}")
endfunction()
