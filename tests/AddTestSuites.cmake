# Runs a gtest program with --gtest_list_tests after each build and writes the
# CTest file the test directory includes. Starting a test process is the
# dearest part of a short test, so each suite is one CTest entry (one process
# running all its tests); the play-throughs keep one entry per test, so each
# one's name stays in the listing (ctest -N) and a failure names it.
#
# Called with -D TEST_EXECUTABLE=... -D CTEST_FILE=... -D TEST_TIMEOUT=seconds
# -D TEST_ENVIRONMENT=... -D WORKING_DIR=... -D DISCOVERY_TIMEOUT=seconds.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${rc}):\n${listing}\n${errors}")
endif()

# Quotes a value for the CTest file.
function(quote out value)
  set(guard "=")
  while(value MATCHES "]${guard}]")
    string(APPEND guard "=")
  endwhile()
  set(${out} "[${guard}[${value}]${guard}]" PARENT_SCOPE)
endfunction()

set(script "")
set(suite "")
set(count 0)
quote(exe "${TEST_EXECUTABLE}")
quote(env "${TEST_ENVIRONMENT}")
quote(wd "${WORKING_DIR}")
# An entry whose tests were all skipped (a tool missing) is reported as skipped.
set(properties "TIMEOUT ${TEST_TIMEOUT} ENVIRONMENT ${env} WORKING_DIRECTORY ${wd}")
set(skip_one [==[SKIP_REGULAR_EXPRESSION [=[\[  SKIPPED \]]=]]==])
set(skip_all [==[SKIP_REGULAR_EXPRESSION [=[\[  PASSED  \] 0 tests]=]]==])

function(add_entry name filter skip)
  quote(qname "${name}")
  quote(qfilter "--gtest_filter=${filter}")
  string(APPEND script "add_test(${qname} ${exe} ${qfilter})\n"
                       "set_tests_properties(${qname} PROPERTIES ${properties} ${skip})\n")
  math(EXPR n "${count} + 1")
  set(script "${script}" PARENT_SCOPE)
  set(count ${n} PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Parameterised tests follow their names with "  # GetParam() = ...".
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[A-Za-z_][A-Za-z0-9_/]*\\.$")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    if(NOT suite MATCHES "[Pp]lay[Tt]hrough")
      add_entry("${suite}" "${suite}.*" "${skip_all}")
    endif()
  elseif(line MATCHES "^  " AND suite MATCHES "[Pp]lay[Tt]hrough")
    string(STRIP "${line}" test)
    if(NOT test MATCHES "^DISABLED_")
      add_entry("${suite}.${test}" "${suite}.${test}" "${skip_one}")
    endif()
  endif()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
