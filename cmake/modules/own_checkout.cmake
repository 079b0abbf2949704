# SPDX-License-Identifier: BSD-2-Clause
# dravelin_own_checkout(TREE RESULT): RESULT is ON when TREE (a real path)
# is the top of a git checkout of its own, and git (DRAVELIN_GIT) can read
# it. Only the tree's own repository counts: an unpacked source tarball
# inside some other checkout has no files tracked there and must not take
# that checkout's time.
find_program(DRAVELIN_GIT git)
function(dravelin_own_checkout tree result)
  set(${result} OFF PARENT_SCOPE)
  if(NOT DRAVELIN_GIT)
    return()
  endif()
  execute_process(COMMAND ${DRAVELIN_GIT} -C ${tree} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    get_filename_component(top "${top}" REALPATH)
    if(top STREQUAL tree)
      set(${result} ON PARENT_SCOPE)
    endif()
  endif()
endfunction()
