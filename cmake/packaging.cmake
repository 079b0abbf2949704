# SPDX-License-Identifier: BSD-2-Clause
# Installation and packages: both programs into bin/, their manual pages into
# share/man/man1/, the licence and changelog into share/doc/dravelin/, and
# CPack generators for the Debian package (a dynamically linked build) and
# the static tarball (DRAVELIN_STATIC). `cmake --build <dir> --target
# package` (or cpack in <dir>) makes the build's one,
# `--target package_source` the source tarball; `bash cmake/release.sh`
# makes every release archive.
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

set(CPACK_PACKAGE_NAME dravelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A dynamically linked build makes the Debian package, for the systems
# whose libraries dpkg-shlibdeps names in its Depends. A static build
# makes the tarball for every other Linux system of its machine,
# dravelin-<version>-<machine>-linux.tar.gz, named as tarballs of
# command-line tools usually are: by the machine its programs need
# (i686, the Debian i386 port's baseline; armhf, the hard-float ABI that
# armv7l alone would not say).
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
  set(CPACK_GENERATOR DEB)
endif()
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
# which CPack's DEB and TGZ generators give every member of the archives,
# and for another architecture the one dpkg-shlibdeps is to read.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
# The tarball in name order, as the Debian package already is.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/sorted_tarball.cmake)
# `cmake --build <dir> --target package_source` makes the release's source
# tarball, dravelin-<version>.tar.gz, to the byte: the files git tracks
# (cmake/cpack_project.cmake), not the source folder with whatever build
# folders lie in it.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION})
# Control files with the modes dpkg expects (0644), whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# A cross-built package is for the target: CPack would name the build
# machine's architecture. The Linux toolchain files (cmake/linux-*.cmake)
# name the target by its GNU triplet; Debian names it so.
set(dravelin_debian_architectures
    i686-linux-gnu=i386 aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf s390x-linux-gnu=s390x)
set(dravelin_cross_architecture "")
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(pair IN LISTS dravelin_debian_architectures)
    if(pair MATCHES "^${DRAVELIN_TRIPLET}=(.*)$")
      set(dravelin_cross_architecture ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(dravelin_cross_architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${dravelin_cross_architecture})
  else()
    message(WARNING "No Debian architecture is known for '${DRAVELIN_TRIPLET}': "
                    "its packages would name this machine's")
  endif()
endif()

# dpkg-shlibdeps (in dpkg-dev) reads the libraries the programs really link
# and the symbol versions they use. For another architecture it reads that
# architecture's libraries where multiarch has installed them (libc6:arm64
# and the like; CPack runs it with DEB_HOST_ARCH, cmake/cpack_project.cmake).
# Without it, without file(1) which CPack needs to find the programs, or
# without the target's libraries (s390x here: its libc6 cannot be installed
# beside this machine's), the architecture's line of cmake/debian/depends,
# what dpkg-shlibdeps gives on Debian 12, stands in.
find_program(DRAVELIN_SHLIBDEPS dpkg-shlibdeps)
find_program(DRAVELIN_FILE file)
set(dravelin_libraries libc6 libgcc-s1 libstdc++6)
# The confined build links libseccomp into both programs.
if(DRAVELIN_SECCOMP)
  list(APPEND dravelin_libraries libseccomp2)
endif()
set(dravelin_libraries_installed ON)
if(dravelin_cross_architecture)
  list(TRANSFORM dravelin_libraries APPEND ":${dravelin_cross_architecture}" OUTPUT_VARIABLE wanted)
  execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Status}\\n" ${wanted}
    OUTPUT_VARIABLE states RESULT_VARIABLE failed ERROR_QUIET)
  string(REPLACE "\n" ";" states "${states}")
  list(FILTER states INCLUDE REGEX "^installed$")
  list(LENGTH states installed)
  list(LENGTH wanted count)
  if(NOT failed STREQUAL "0" OR NOT installed EQUAL count)
    set(dravelin_libraries_installed OFF)
  endif()
endif()
if(DRAVELIN_SHLIBDEPS AND DRAVELIN_FILE AND dravelin_libraries_installed)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # A native build's architecture is dpkg's, or amd64's where dpkg is missing.
  set(architecture ${dravelin_cross_architecture})
  if(NOT architecture)
    set(architecture amd64)
    execute_process(COMMAND dpkg --print-architecture
      OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed STREQUAL "0" AND printed)
      set(architecture ${printed})
    endif()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/depends line REGEX "^${architecture} ")
  if(line MATCHES "^[^ ]+ (.+)$")
    string(REPLACE ", " ";" depends "${CMAKE_MATCH_1}")
    if(NOT DRAVELIN_SECCOMP)
      list(FILTER depends EXCLUDE REGEX "^libseccomp2 ")
    endif()
    list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  else()
    message(WARNING "cmake/debian/depends has no line for ${architecture}: its package names no Depends")
  endif()
endif()

include(CPack)
