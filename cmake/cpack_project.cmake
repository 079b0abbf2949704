# SPDX-License-Identifier: BSD-2-Clause
# Read by CPack before it packages (CPACK_PROJECT_CONFIG_FILE): the
# release's time stamp, and for a package of another architecture the
# architecture whose libraries dpkg-shlibdeps reads. Without DEB_HOST_ARCH
# it would take this machine's, and find none of the programs' libraries.
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
