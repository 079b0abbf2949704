# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: both programs into bin/, their manual pages into
# share/man/man1/, the licence and changelog into share/doc/dravelin/, and
# CPack generators for a Debian package and a tarball.
# `cmake --build <dir> --target package` (or cpack in <dir>) makes both;
# `bash cmake/release.sh` makes every release archive.
include(GNUInstallDirs)

# Directories 0755, as Debian asks and as two builds must agree on, in
# installs and in CPack's staging trees, also under a umask of 002. A
# stricter umask still narrows them (these modes go through mkdir), so
# cmake/release.sh packages under umask 022.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

install(TARGETS tresk vondle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the packages, `cmake --install --strip`) also drops
# the compiler's name and version that every object leaves in .comment, as
# Debian's own packages do: the programs do not need it.
if(CMAKE_STRIP AND NOT WIN32)
  foreach(program tresk vondle)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      endif()")
  endforeach()
endif()

# Debian installs manual pages and changelogs compressed with gzip -9n (no
# name, no time stamp, so the same source gives the same bytes). Where gzip
# is missing they are installed as plain text, which man and less read just
# as well.
find_program(DRAVELIN_GZIP gzip)
function(dravelin_compressed source copy result)
  if(DRAVELIN_GZIP)
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${DRAVELIN_GZIP} -9nf ${copy}
      DEPENDS ${source}
      COMMENT "Compressing ${copy}"
      VERBATIM)
    set(${result} ${copy}.gz PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY DRAVELIN_COMPRESSED ${copy}.gz)
  else()
    set(${result} ${source} PARENT_SCOPE)
  endif()
endfunction()

set(DRAVELIN_MAN_INSTALL "")
foreach(page tresk.1 vondle.1)
  dravelin_compressed(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page} installed)
  list(APPEND DRAVELIN_MAN_INSTALL ${installed})
endforeach()
install(FILES ${DRAVELIN_MAN_INSTALL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence travels with the programs, in every install and package:
# share/doc/dravelin/copyright in Debian's machine-readable form, with the
# licence's full text, and the changelog in Debian's form.
dravelin_compressed(${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  ${PROJECT_BINARY_DIR}/doc/changelog changelog)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

get_property(compressed GLOBAL PROPERTY DRAVELIN_COMPRESSED)
if(compressed)
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})
endif()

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
# The release's time stamp (SOURCE_DATE_EPOCH or the last commit's time),
# which CPack's DEB and TGZ generators give every member of the archives.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
# The tarball in name order, as the Debian package already is.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/sorted_tarball.cmake)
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
