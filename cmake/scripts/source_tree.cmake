# SPDX-License-Identifier: BSD-2-Clause
# Copies the source of this tree under CMAKE_INSTALL_PREFIX: the files git
# tracks, as they are in the tree, where the tree is its own git checkout;
# else (an unpacked source tarball) every file less .git, the build
# folders (build*, as .gitignore has them), dist/ and the folders
# DRAVELIN_SKIP names (a build folder or an output folder inside the tree).
#
#   cmake -DCMAKE_INSTALL_PREFIX=DIR [-DDRAVELIN_SKIP=DIR;...] -P cmake/scripts/source_tree.cmake
#
# cmake/scripts/release.sh copies its source tarball's files with it, and CPack's
# source package (the package_source target) runs it as its install script
# (cmake/scripts/cpack_project.cmake), so that the two archives hold one tree.
# Files keep their modes and symbolic links stay links; the archives then
# set owners, modes and times of their own.
cmake_policy(PUSH)
# Links to folders are copied as links, not followed.
cmake_policy(SET CMP0009 NEW)
if(NOT CMAKE_INSTALL_PREFIX)
  message(FATAL_ERROR "source_tree: no CMAKE_INSTALL_PREFIX to copy the source into")
endif()
get_filename_component(dravelin_tree "${CMAKE_CURRENT_LIST_DIR}/../.." REALPATH)

include(${CMAKE_CURRENT_LIST_DIR}/../modules/own_checkout.cmake)
dravelin_own_checkout(${dravelin_tree} dravelin_tracked)

if(dravelin_tracked)
  execute_process(COMMAND ${DRAVELIN_GIT} -C ${dravelin_tree} -c core.quotePath=false ls-files
    OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "source_tree: git ls-files failed in ${dravelin_tree}")
  endif()
  # A CMake list cannot hold these characters, and git quotes a name
  # with a quotation mark or backslash; the tree has no such names.
  if(listed MATCHES "[];[\"\\\\]")
    message(FATAL_ERROR "source_tree: a tracked file's name has ; [ ] \" or \\ in it")
  endif()
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" files "${listed}")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dravelin_tree}" "${dravelin_tree}/*")
  list(FILTER files EXCLUDE REGEX "^(\\.git|build[^/]*|dist)(/|$)")
  foreach(skipped IN LISTS DRAVELIN_SKIP)
    get_filename_component(skipped "${skipped}" REALPATH)
    file(RELATIVE_PATH skipped "${dravelin_tree}" "${skipped}")
    if(skipped STREQUAL "")
      message(FATAL_ERROR "source_tree: ${dravelin_tree} itself is to be skipped")
    endif()
    set(kept "")
    foreach(file IN LISTS files)
      string(FIND "${file}" "${skipped}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept "${file}")
      endif()
    endforeach()
    set(files "${kept}")
  endforeach()
endif()

foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  file(COPY "${dravelin_tree}/${file}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${folder}")
endforeach()
cmake_policy(POP)
