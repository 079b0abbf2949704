# SPDX-License-Identifier: BSD-2-Clause
# dravelin_auto_option(OPTION OUT): what a tree asks of an option that takes
# AUTO, ON or OFF (any of CMake's words for true and false too), in OUT as
# the one word AUTO, ON or OFF.
function(dravelin_auto_option option out)
  string(TOUPPER "${${option}}" asked)
  if(NOT asked STREQUAL "AUTO")
    if(${option})
      set(asked ON)
    else()
      set(asked OFF)
    endif()
  endif()
  set(${out} ${asked} PARENT_SCOPE)
endfunction()
