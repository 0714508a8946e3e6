# Checks the help source independently of the help compiler, run by CTest as
#   cmake -DHELP_SOURCE=.../help.txt -P this file
# Every help context that a command of the program carries must have a topic
# (otherwise F1 on that menu item shows "no help"), no context may have two,
# and every cross-reference must lead to a topic that exists.

cmake_minimum_required(VERSION 3.20)

set(required_contexts 0 3 4 5 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
                      65283 65285)  # 65283 = 0xFF03, 65285 = 0xFF05

file(READ "${HELP_SOURCE}" source)
# Comment lines may hold anything, braces included; drop them first.
string(REGEX REPLACE "(^|\n)#[^\n]*" "\\1" source "${source}")

string(REGEX MATCHALL "(^|\n)\\.topic [^\n]*" topic_lines "${source}")
set(topic_names "")
set(contexts "")
foreach(line IN LISTS topic_lines)
  string(STRIP "${line}" line)
  if(NOT line MATCHES "^\\.topic ([A-Za-z0-9_]+) ([0-9A-Fa-fx,]+)$")
    message(FATAL_ERROR "malformed topic line: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" topic_contexts "${CMAKE_MATCH_2}")
  if(name IN_LIST topic_names)
    message(FATAL_ERROR "topic ${name} is defined twice")
  endif()
  list(APPEND topic_names "${name}")
  foreach(context IN LISTS topic_contexts)
    math(EXPR value "${context}")  # decimal or 0x hex
    if(value IN_LIST contexts)
      message(FATAL_ERROR "help context ${context} belongs to two topics")
    endif()
    list(APPEND contexts "${value}")
  endforeach()
endforeach()

foreach(context IN LISTS required_contexts)
  if(NOT context IN_LIST contexts)
    message(FATAL_ERROR "no help topic for context ${context}")
  endif()
endforeach()

# Literal braces are written doubled; take them out before looking for links.
string(REPLACE "{{" "" links_only "${source}")
string(REPLACE "}}" "" links_only "${links_only}")
string(REGEX MATCHALL "{[^{}]*}" links "${links_only}")
foreach(link IN LISTS links)
  if(NOT link MATCHES "^{[^{}:]+:([A-Za-z0-9_]+)}$")
    message(FATAL_ERROR "malformed cross-reference ${link}")
  endif()
  if(NOT CMAKE_MATCH_1 IN_LIST topic_names)
    message(FATAL_ERROR "cross-reference ${link} leads to no topic")
  endif()
endforeach()

list(LENGTH topic_names topic_count)
list(LENGTH links link_count)
message(STATUS "${topic_count} topics, ${link_count} cross-references")
