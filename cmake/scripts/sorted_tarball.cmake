# SPDX-License-Identifier: BSD-2-Clause
# Run by CPack after it has made its packages (CPACK_POST_BUILD_SCRIPTS).
# Its TGZ generator stores files in the order the file system lists them,
# which differs between machines, so the same files would give another
# tarball elsewhere. GNU tar rewrites it here with its members sorted by
# name, owned by root, modes without group or other write, and the
# release's time stamp (cmake/scripts/source_date_epoch.cmake); gzip -n leaves the
# gzip header without a name or time. (The Debian packages, built from
# debian/, are dpkg-deb's, which does all this itself.)
# Without GNU tar or gzip the tarball stays as CPack made it.
find_program(DRAVELIN_TAR NAMES tar gtar)
find_program(DRAVELIN_GZIP gzip)
if(DRAVELIN_TAR)
  execute_process(COMMAND ${DRAVELIN_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
endif()
if(NOT DRAVELIN_GZIP OR NOT tar_version MATCHES "GNU tar")
  message(STATUS "CPack: the tarballs keep CPack's member order (no GNU tar and gzip)")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
foreach(tarball IN LISTS CPACK_PACKAGE_FILES)
  if(NOT tarball MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(unpacked ${tarball}.unpacked)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${DRAVELIN_TAR} -xzf ${tarball} -C ${unpacked}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot unpack ${tarball}")
  endif()
  # The tarball holds one top folder, named like the tarball.
  file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
  execute_process(
    COMMAND ${DRAVELIN_TAR} -C ${unpacked} --create --format=gnu --sort=name
      --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX
      --mtime=@$ENV{SOURCE_DATE_EPOCH} ${top}
    COMMAND ${DRAVELIN_GZIP} -9n
    OUTPUT_FILE ${tarball}
    RESULTS_VARIABLE results)
  file(REMOVE_RECURSE ${unpacked})
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "cannot rewrite ${tarball} in name order")
  endif()
endforeach()
