# Run after a GoogleTest program links: writes the names of its test suites into a file that
# CTest reads (trillot_test_suites), so that each suite runs as one CTest test.
#   cmake -D TEST_PROGRAM=<program> -D SUITES_FILE=<file> -P ListTestSuites.cmake
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests ended with ${status}:\n${errors}")
endif()

# A suite's line starts in the first column and ends its name with a dot (a typed suite adds a
# comment); its cases follow, indented.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test suite")
endif()

# Written beside and renamed, so that CTest never reads half a list.
file(WRITE "${SUITES_FILE}.new" "set(suites \"${suites}\")\n")
file(RENAME "${SUITES_FILE}.new" "${SUITES_FILE}")
