# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: both programs into bin/, their manual pages into
# share/man/man1/, the licence and changelog into share/doc/dravelin/, and
# CPack's generator for the static tarball (DRAVELIN_STATIC): `cmake
# --build <dir> --target package` (or cpack in <dir>) makes it,
# `--target package_source` the source tarball. The Debian packages are
# built from debian/, which installs with these rules too;
# `bash cmake/scripts/release.sh` makes every release archive.
include(GNUInstallDirs)

# Directories 0755, as Debian asks and as two builds must agree on, in
# installs and in CPack's staging trees, also under a umask of 002. A
# stricter umask still narrows them (these modes go through mkdir), so
# cmake/scripts/release.sh packages under umask 022.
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
dravelin_compressed(${PROJECT_SOURCE_DIR}/cmake/texts/debian/changelog
  ${PROJECT_BINARY_DIR}/doc/changelog changelog)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/texts/debian/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

get_property(compressed GLOBAL PROPERTY DRAVELIN_COMPRESSED)
if(compressed)
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})
endif()

set(CPACK_PACKAGE_NAME dravelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A static build makes the tarball for every Linux system of its machine,
# dravelin-<version>-<machine>-linux.tar.gz, named as tarballs of
# command-line tools usually are: by the machine its programs need
# (i686, the Debian i386 port's baseline; armhf, the hard-float ABI that
# armv7l alone would not say). A dynamically linked build has no binary
# package here: its Debian package is built from debian/ by
# dpkg-buildpackage (cmake/scripts/release.sh, debian_packages).
if(DRAVELIN_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(machine ${CMAKE_SYSTEM_PROCESSOR})
  if(machine MATCHES "^armv[0-9]")
    set(machine armhf)
  elseif(machine MATCHES "^(i[3-6]86|x86)$")
    set(machine i686)
  elseif(machine MATCHES "^(AMD64|amd64)$")
    set(machine x86_64)
  elseif(machine STREQUAL "arm64")
    set(machine aarch64)
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${machine}-linux)
else()
  # Without a generator CPack would pick its own defaults (self-extracting
  # scripts and tarballs), and with an empty one it would make nothing
  # and say nothing; cmake/scripts/cpack_project.cmake stops this one with the
  # commands that make the Debian package.
  set(CPACK_GENERATOR External)
endif()
set(CPACK_PACKAGE_VENDOR "Dravelin")
set(CPACK_STRIP_FILES ON)
# The release's time stamp (SOURCE_DATE_EPOCH or the last commit's time),
# which CPack's TGZ generator gives every member of the archives.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/scripts/cpack_project.cmake)
# The tarballs in name order.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/scripts/sorted_tarball.cmake)
# `cmake --build <dir> --target package_source` makes the release's source
# tarball, dravelin-<version>.tar.gz, to the byte: the files git tracks
# (cmake/scripts/cpack_project.cmake), not the source folder with whatever build
# folders lie in it.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION})

include(CPack)
