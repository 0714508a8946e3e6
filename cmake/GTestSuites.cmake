# Writes the ctest entries of a GoogleTest binary (cmake -P, after each build
# of the binary). A start under the sanitizers costs a fifth of a second, so
# ctest does not start the binary once for every one of hundreds of short
# tests:
# - the tests of a suite named in SLOW_SUITES (a file, one name a line, #
#   starts a comment; a parameterised suite by its name without the prefix)
#   run in a process each, every instance of a parameterised one too, with a
#   cost that makes ctest start them before the rest: they take seconds;
# - every other suite runs in one of GROUPS processes, a few suites each in
#   the order of the listing (a group's name is its first and last suite);
#   each parameterised test of them, with all its instances, counts as a
#   suite of its own.
#
# Variables: TEST_BINARY, WORKING_DIR, SLOW_SUITES, GROUPS, TIMEOUT, OUTPUT.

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
macro(add_entry name filter cost)
  string(APPEND script
    "add_test([==[${name}]==] \"${TEST_BINARY}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIR}\""
    " TIMEOUT ${TIMEOUT} COST ${cost})\n")
endmacro()

# The slow tests get entries of their own; the rest, as filters ("Suite.*"
# or "Prefix/Suite.Test/*"), are counted by test for the grouping.
set(suite "")
set(filters "")
set(fast_tests 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  (.+)$" AND suite)
    set(test "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^.*/" "" suite_name "${suite}")
    list(FIND slow "${suite_name}" slow_index)
    if(NOT slow_index EQUAL -1)
      add_entry("${suite}.${test}" "${suite}.${test}" 100)
      continue()
    endif()
    if(suite MATCHES "/" OR test MATCHES "/")
      string(REGEX REPLACE "/[^/]*$" "" test_name "${test}")
      if(test MATCHES "/")
        set(filter "${suite}.${test_name}/*")
      else()
        set(filter "${suite}.${test}")
      endif()
    else()
      set(filter "${suite}.*")
    endif()
    list(FIND filters "${filter}" seen_index)
    if(seen_index EQUAL -1)
      list(APPEND filters "${filter}")
    endif()
    math(EXPR fast_tests "${fast_tests} + 1")
    string(MAKE_C_IDENTIFIER "${filter}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
  endif()
endforeach()

# The groups close when they hold their share of the fast tests.
math(EXPR share "(${fast_tests} + ${GROUPS} - 1) / ${GROUPS}")
set(group "")
set(in_group 0)
list(LENGTH filters filter_count)
set(index 0)
foreach(filter IN LISTS filters)
  math(EXPR index "${index} + 1")
  string(MAKE_C_IDENTIFIER "${filter}" key)
  if(group STREQUAL "")
    set(first "${filter}")
    set(group "${filter}")
  else()
    set(group "${group}:${filter}")
  endif()
  set(last "${filter}")
  math(EXPR in_group "${in_group} + ${count_${key}}")
  if(in_group GREATER_EQUAL share OR index EQUAL filter_count)
    string(REGEX REPLACE "(\\.|/)\\*$" "" first_name "${first}")
    string(REGEX REPLACE "(\\.|/)\\*$" "" last_name "${last}")
    if(first STREQUAL last)
      add_entry("${first_name}" "${group}" 0)
    else()
      add_entry("${first_name}-${last_name}" "${group}" 0)
    endif()
    set(group "")
    set(in_group 0)
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
