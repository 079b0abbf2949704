# SPDX-License-Identifier: BSD-2-Clause
# Finds libseccomp (Debian: libseccomp-dev) for host/: sets Seccomp_FOUND,
# Seccomp_LIBRARY (the archive, libseccomp.a, where Seccomp_USE_STATIC_LIBS
# is set) and Seccomp_INCLUDE_DIR. -DCMAKE_DISABLE_FIND_PACKAGE_Seccomp=ON
# builds as if it were not installed.
#
# pkg-config, where present, only says where the library is; the library
# itself is found by name, the archive for a static build (pkg-config's
# flags would give the shared one). A cross toolchain points both searches
# at the target's files. A search that found nothing is made again at the
# next configure, so a library installed since is found then.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_Seccomp QUIET libseccomp)
endif()
if(Seccomp_USE_STATIC_LIBS)
  find_library(Seccomp_STATIC_LIBRARY libseccomp.a HINTS ${PC_Seccomp_LIBRARY_DIRS})
  set(Seccomp_LIBRARY ${Seccomp_STATIC_LIBRARY})
else()
  find_library(Seccomp_SHARED_LIBRARY seccomp HINTS ${PC_Seccomp_LIBRARY_DIRS})
  set(Seccomp_LIBRARY ${Seccomp_SHARED_LIBRARY})
endif()
find_path(Seccomp_INCLUDE_DIR seccomp.h HINTS ${PC_Seccomp_INCLUDE_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Seccomp REQUIRED_VARS Seccomp_LIBRARY Seccomp_INCLUDE_DIR)
