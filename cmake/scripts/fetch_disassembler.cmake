# SPDX-License-Identifier: BSD-2-Clause
# Downloads the disassembler's pinned sources (cmake/texts/disassembler_sources.txt)
# from Debian's archive into the folder the web build takes them from,
# each checked against its SHA-256; a tarball already there with its
# SHA-256 is kept. The build itself downloads nothing.
#
#   cmake -P cmake/scripts/fetch_disassembler.cmake
#   cmake -DDRAVELIN_SOURCES_DIR=FOLDER -P cmake/scripts/fetch_disassembler.cmake
#
# By default the folder is ${XDG_CACHE_HOME:-$HOME/.cache}/dravelin/sources.
cmake_minimum_required(VERSION 3.21)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/disassembler_sources.cmake")

file(MAKE_DIRECTORY "${disassembler_cache}")
foreach(name IN LISTS disassembler_sources)
  disassembler_tarball(${name} path problem)
  if(problem STREQUAL "")
    message(STATUS "fetch: ${path}: already there")
    continue()
  endif()
  set(url "${disassembler_${name}_url}")
  # Into a file of its own first: an interrupted download leaves no
  # tarball that looks whole.
  file(DOWNLOAD "${url}" "${path}.part" STATUS status)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    file(REMOVE "${path}.part")
    list(GET status 1 reason)
    message(FATAL_ERROR "fetch: ${url} could not be downloaded: ${reason}")
  endif()
  file(SHA256 "${path}.part" actual)
  if(NOT actual STREQUAL disassembler_${name}_sha256)
    file(REMOVE "${path}.part")
    message(FATAL_ERROR "fetch: ${url} has the SHA-256 ${actual}, not the pinned "
                        "${disassembler_${name}_sha256} (cmake/texts/disassembler_sources.txt)")
  endif()
  file(RENAME "${path}.part" "${path}")
  message(STATUS "fetch: ${path}: downloaded from ${url}")
endforeach()
