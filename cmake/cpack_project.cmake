# SPDX-License-Identifier: BSD-2-Clause
# Read by CPack before it packages (CPACK_PROJECT_CONFIG_FILE): the
# release's time stamp, for a package of another architecture the
# architecture whose libraries dpkg-shlibdeps reads, and what the source
# package holds. Without DEB_HOST_ARCH dpkg-shlibdeps would take this
# machine's, and find none of the programs' libraries.
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
# The source package (package_source; its name is the source tarball's)
# holds the tree cmake/release.sh puts into its source tarball, copied by
# cmake/source_tree.cmake, and cmake/sorted_tarball.cmake then writes it
# as the release does. CPack on its own would sweep the whole source
# folder into it, a build folder inside the tree and all.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(CPACK_INSTALLED_DIRECTORIES "")
  set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/source_tree.cmake)
  # Outside git: not the build folder, nor where the package is written.
  list(GET CPACK_BUILD_SOURCE_DIRS 1 build)
  set(DRAVELIN_SKIP ${build} ${CPACK_PACKAGE_DIRECTORY})
endif()
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
