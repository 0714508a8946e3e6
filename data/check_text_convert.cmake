# Checks of the manual converter and of the converted manual, run by CTest as
#   cmake -DMODE=... -DCONVERTER=... -DMANUAL=... -DWORK_DIR=... -P this file
#
# MODE manual:    the built VELMO.DOC has CR LF line ends only, holds code
#                 page 850 text (the bytes of "Über", no UTF-8 umlauts) and
#                 fits into the manual window.
# MODE line_ends: LF and CR LF input both become CR LF, a last line without
#                 a line end gets one, umlauts become their CP850 bytes.
# MODE refuse:    a character without a CP850 code fails the conversion with
#                 a message naming its line, and no output file is written.

# Hex bytes separated by blanks ("0d 0a 41 "), so that a search for a byte
# sequence can only match at byte boundaries.
function(read_spaced_hex file out)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " spaced "${hex}")
  set(${out} "${spaced}" PARENT_SCOPE)
endfunction()

function(expect_crlf_only spaced what)
  string(REPLACE "0d 0a " "" rest "${spaced}")
  string(FIND "${rest}" "0d " lone_cr)
  string(FIND "${rest}" "0a " lone_lf)
  if(NOT lone_cr EQUAL -1 OR NOT lone_lf EQUAL -1)
    message(FATAL_ERROR "${what}: a CR or LF outside a CR LF pair")
  endif()
endfunction()

if(MODE STREQUAL "manual")
  if(NOT EXISTS "${MANUAL}")
    message(FATAL_ERROR "${MANUAL} was not built")
  endif()
  read_spaced_hex("${MANUAL}" spaced)
  string(LENGTH "${spaced}" length)
  if(length LESS 3000)
    message(FATAL_ERROR "${MANUAL} is suspiciously short")
  endif()
  expect_crlf_only("${spaced}" "${MANUAL}")
  # The manual window holds at most 65520 bytes of text and silently drops
  # the rest; stay below that with the file as it stands on disk.
  file(SIZE "${MANUAL}" manual_bytes)
  if(manual_bytes GREATER_EQUAL 65520)
    message(FATAL_ERROR "${MANUAL} has ${manual_bytes} bytes; the manual window shows only 65520")
  endif()
  # "Über" in code page 850: 9A 62 65 72.
  string(FIND "${spaced}" "9a 62 65 72 " ueber)
  if(ueber EQUAL -1)
    message(FATAL_ERROR "${MANUAL} does not hold the CP850 bytes of \"Über\"")
  endif()
  # UTF-8 "Ü" and "ü" (C3 9C, C3 BC) must have been converted.
  foreach(utf8 "c3 9c " "c3 bc ")
    string(FIND "${spaced}" "${utf8}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${MANUAL} still holds UTF-8 bytes ${utf8}")
    endif()
  endforeach()
  math(EXPR last_start "${length} - 6")
  string(SUBSTRING "${spaced}" ${last_start} 6 last_bytes)
  if(NOT last_bytes STREQUAL "0d 0a ")
    message(FATAL_ERROR "${MANUAL} does not end with CR LF")
  endif()

elseif(MODE STREQUAL "line_ends")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  set(input "${WORK_DIR}/line_ends.txt")
  set(output "${WORK_DIR}/line_ends.out")
  file(REMOVE "${output}")
  # a LF, b CR LF, empty line, "Über" TAB "ß", "end" without a line end.
  string(ASCII 13 cr)
  string(ASCII 9 tab)
  file(WRITE "${input}" "a\nb${cr}\n\nÜber${tab}ß\nend")
  execute_process(COMMAND "${CONVERTER}" "${input}" "${output}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "conversion failed (${result}): ${errors}")
  endif()
  read_spaced_hex("${output}" spaced)
  set(expected "61 0d 0a 62 0d 0a 0d 0a 9a 62 65 72 09 e1 0d 0a 65 6e 64 0d 0a ")
  if(NOT spaced STREQUAL expected)
    message(FATAL_ERROR "line ends: got\n  ${spaced}\nexpected\n  ${expected}")
  endif()

elseif(MODE STREQUAL "refuse")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  set(input "${WORK_DIR}/refuse.txt")
  set(output "${WORK_DIR}/refuse.out")
  file(REMOVE "${output}")
  # Line 3 holds a typographic quote (U+201E), which code page 850 lacks.
  file(WRITE "${input}" "Zeile eins\nZeile zwei mit Ä\nDas „Zitat\nZeile vier\n")
  execute_process(COMMAND "${CONVERTER}" "${input}" "${output}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(result EQUAL 0)
    message(FATAL_ERROR "a character without a CP850 code was accepted")
  endif()
  if(NOT errors MATCHES ":3:5: character U\\+201E")
    message(FATAL_ERROR "the message does not name line 3, column 5 and U+201E: ${errors}")
  endif()
  if(EXISTS "${output}")
    message(FATAL_ERROR "an output file was written although the conversion failed")
  endif()

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
