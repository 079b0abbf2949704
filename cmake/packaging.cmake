# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: both programs into bin/, their manual pages into
# share/man/man1/, and CPack generators for a Debian package and a tarball.
# `cmake --build <dir> --target package` (or cpack in <dir>) makes both.
include(GNUInstallDirs)

install(TARGETS tresk vondle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian installs manual pages compressed with gzip -9n (no name, no time
# stamp, so the same source gives the same bytes). Where gzip is missing the
# pages are installed as plain text, which man reads just as well.
set(DRAVELIN_MAN_PAGES tresk.1 vondle.1)
find_program(DRAVELIN_GZIP gzip)
set(DRAVELIN_MAN_INSTALL "")
foreach(page IN LISTS DRAVELIN_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  if(DRAVELIN_GZIP)
    set(copy ${PROJECT_BINARY_DIR}/man/${page})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${DRAVELIN_GZIP} -9nf ${copy}
      DEPENDS ${source}
      COMMENT "Compressing manual page ${page}"
      VERBATIM)
    list(APPEND DRAVELIN_MAN_INSTALL ${copy}.gz)
  else()
    list(APPEND DRAVELIN_MAN_INSTALL ${source})
  endif()
endforeach()
if(DRAVELIN_GZIP)
  add_custom_target(man_pages ALL DEPENDS ${DRAVELIN_MAN_INSTALL})
endif()
install(FILES ${DRAVELIN_MAN_INSTALL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME dravelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dravelin")
set(CPACK_PACKAGE_CONTACT "Dravelin maintainers <maintainers@dravelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MS-DOS program file tools: byte comparison and MZ header report")
set(CPACK_PACKAGE_DESCRIPTION "\
tresk compares two files byte by byte and lists where they differ; MZ
executables are compared from the end of their header, so two builds of
one program are compared by their load images. vondle prints the header
fields of one MZ executable, its entry point and stack with their linear
addresses, and its relocation entries.")
set(CPACK_STRIP_FILES ON)
# Control files with the modes dpkg expects (0644), whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# dpkg-shlibdeps (in dpkg-dev) reads the libraries the programs really link;
# without it, or without file(1) which CPack needs to find the programs,
# the list below is what dpkg-shlibdeps gives for a build on Debian 12.
find_program(DRAVELIN_SHLIBDEPS dpkg-shlibdeps)
find_program(DRAVELIN_FILE file)
if(DRAVELIN_SHLIBDEPS AND DRAVELIN_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(depends "libc6 (>= 2.34)" "libgcc-s1 (>= 3.0)" "libstdc++6 (>= 5)")
  # The confined build links libseccomp into both programs.
  if(DRAVELIN_SECCOMP)
    list(APPEND depends "libseccomp2 (>= 2.5)")
  endif()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

include(CPack)
