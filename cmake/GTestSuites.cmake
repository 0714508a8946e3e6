# Writes the ctest entries of a GoogleTest binary (cmake -P, after each build
# of the binary): one process for each test suite, so that ctest does not
# start the binary once for every one of hundreds of short tests (a start
# under the sanitizers costs a fifth of a second). The tests of a suite named
# in SLOW_SUITES (a file, one name a line, # starts a comment) and every
# parameterised or typed test run in a process each, with a cost that makes
# ctest start them before the rest; they take seconds each.
#
# Variables: TEST_BINARY, WORKING_DIR, SLOW_SUITES, TIMEOUT, OUTPUT.

execute_process(COMMAND "${TEST_BINARY}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed
                TIMEOUT 120)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${TEST_BINARY} --gtest_list_tests failed: ${listed}")
endif()

set(slow "")
if(EXISTS "${SLOW_SUITES}")
  file(STRINGS "${SLOW_SUITES}" slow_lines)
  foreach(line IN LISTS slow_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND slow "${line}")
    endif()
  endforeach()
endif()

# The comments after the names (GetParam, TypeParam) go first; no name holds
# a semicolon or a bracket.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(suite "")
set(suites_seen "")
macro(add_entry name filter cost)
  string(APPEND script
    "add_test([==[${name}]==] \"${TEST_BINARY}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIR}\""
    " TIMEOUT ${TIMEOUT} COST ${cost})\n")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  (.+)$" AND suite)
    set(test "${CMAKE_MATCH_1}")
    list(FIND slow "${suite}" slow_index)
    if(suite MATCHES "/" OR test MATCHES "/" OR NOT slow_index EQUAL -1)
      add_entry("${suite}.${test}" "${suite}.${test}" 100)
    else()
      list(FIND suites_seen "${suite}" seen_index)
      if(seen_index EQUAL -1)
        list(APPEND suites_seen "${suite}")
        add_entry("${suite}" "${suite}.*" 0)
      endif()
    endif()
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
