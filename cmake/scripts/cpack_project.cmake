# SPDX-License-Identifier: BSD-2-Clause
# Read by CPack before it packages (CPACK_PROJECT_CONFIG_FILE): the
# release's time stamp, and what the source package holds. A dynamically
# linked build has no binary package of CPack's (cmake/modules/packaging.cmake):
# its package target says where the Debian package comes from.
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
# The source package (package_source; its name is the source tarball's)
# holds the tree cmake/scripts/release.sh puts into its source tarball, copied by
# cmake/scripts/source_tree.cmake, and cmake/scripts/sorted_tarball.cmake then writes it
# as the release does. CPack on its own would sweep the whole source
# folder into it, a build folder inside the tree and all.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(CPACK_INSTALLED_DIRECTORIES "")
  set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/source_tree.cmake)
  # Outside git: not the build folder, nor where the package is written.
  list(GET CPACK_BUILD_SOURCE_DIRS 1 build)
  set(DRAVELIN_SKIP ${build} ${CPACK_PACKAGE_DIRECTORY})
elseif(CPACK_GENERATOR STREQUAL "External")
  message(FATAL_ERROR "A dynamically linked build makes no package of its own: the Debian "
                      "package is built from debian/ (dpkg-buildpackage -b, or "
                      "bash cmake/scripts/release.sh OUTDIR debian_packages); configure with "
                      "-DDRAVELIN_STATIC=ON for the static tarball")
endif()
