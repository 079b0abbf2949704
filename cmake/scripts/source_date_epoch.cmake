# SPDX-License-Identifier: BSD-2-Clause
# The one time stamp of a release: every file in the packages and the
# source tarball carries it, so two builds of one commit give the same
# bytes. It is SOURCE_DATE_EPOCH when the environment sets it; else the
# time of the source tree's last commit; else, for a tree outside git (an
# unpacked source tarball), the date of this version's entry in
# cmake/texts/debian/changelog.
#
# CPack reads this file before it packages (CPACK_PROJECT_CONFIG_FILE), so
# the commit's time is taken when the package is made, not when the build
# was configured. `cmake -P cmake/scripts/source_date_epoch.cmake` prints it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # Wed, 23 Dec 2026 00:00:00 +0000, the date of the 3.0.0 entry.
  set(dravelin_epoch 1797984000)
  get_filename_component(dravelin_tree "${CMAKE_CURRENT_LIST_DIR}/../.." REALPATH)
  include(${CMAKE_CURRENT_LIST_DIR}/../modules/own_checkout.cmake)
  dravelin_own_checkout(${dravelin_tree} dravelin_tracked)
  if(dravelin_tracked)
    execute_process(COMMAND ${DRAVELIN_GIT} -C ${dravelin_tree} log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND commit_time MATCHES "^[0-9]+$")
      set(dravelin_epoch ${commit_time})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${dravelin_epoch})
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "$ENV{SOURCE_DATE_EPOCH}")
endif()
