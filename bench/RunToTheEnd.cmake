# Runs a benchmark once, as the test suite does with a tiny count: it passes when the
# benchmark ends with status 0 and prints its rows; no figure is checked.
#   cmake "-DCOMMAND=PROGRAM;ARG..." "-DROWS=PREFIX;PREFIX..." -P RunToTheEnd.cmake
# ROWS are the beginnings of the lines it must print, in that order (a prefix named twice
# needs two lines). A benchmark that ends with status 77 lacks something that is not ours on
# this machine (wine, stock modules, another build): "bench skipped:" and its reason follow.
cmake_minimum_required(VERSION 3.16)

string(REPLACE ";" " " command_line "${COMMAND}")
execute_process(COMMAND ${COMMAND}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT err STREQUAL "")
    message("---- standard error\n${err}")
endif()
if(status EQUAL 77)
    message("bench skipped: ${err}")
    return()
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${command_line} ended with ${status}")
endif()

set(rest "\n${out}")
foreach(row IN LISTS ROWS)
    string(FIND "${rest}" "\n${row}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${command_line}: no line beginning with \"${row}\" where it belongs (rows in this order: ${ROWS})")
    endif()
    string(LENGTH "\n${row}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
