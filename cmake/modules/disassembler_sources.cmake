# SPDX-License-Identifier: BSD-2-Clause
# The disassembler's pinned sources (cmake/texts/disassembler_sources.txt) and
# where they are kept, for the script that downloads them
# (cmake/scripts/fetch_disassembler.cmake) and the web build that unpacks them
# (web/wasm/disassembler/CMakeLists.txt):
#
#   disassembler_sources      the names, zydis and zycore
#   disassembler_<name>_sha256, disassembler_<name>_url, disassembler_<name>_file
#                             each tarball's SHA-256, address and file name
#   disassembler_cache        the folder that holds the tarballs:
#                             DRAVELIN_SOURCES_DIR when set, else
#                             ${XDG_CACHE_HOME:-$HOME/.cache}/dravelin/sources
#   disassembler_fetch_command
#                             the command that downloads them there
set(disassembler_list "${CMAKE_CURRENT_LIST_DIR}/../texts/disassembler_sources.txt")

file(STRINGS "${disassembler_list}" disassembler_lines REGEX "^[^#]")
set(disassembler_sources "")
foreach(line IN LISTS disassembler_lines)
  if(NOT line MATCHES "^([a-z]+) +([0-9a-f]+) +([^ ]+/([^/ ]+))$")
    message(FATAL_ERROR "${disassembler_list}: not a line of name, SHA-256 and address: ${line}")
  endif()
  list(APPEND disassembler_sources ${CMAKE_MATCH_1})
  set(disassembler_${CMAKE_MATCH_1}_sha256 ${CMAKE_MATCH_2})
  set(disassembler_${CMAKE_MATCH_1}_url ${CMAKE_MATCH_3})
  set(disassembler_${CMAKE_MATCH_1}_file ${CMAKE_MATCH_4})
endforeach()

set(disassembler_fetch_command "cmake -P cmake/scripts/fetch_disassembler.cmake")
if(DRAVELIN_SOURCES_DIR)
  set(disassembler_cache "${DRAVELIN_SOURCES_DIR}")
  set(disassembler_fetch_command "cmake -DDRAVELIN_SOURCES_DIR=${DRAVELIN_SOURCES_DIR} -P cmake/scripts/fetch_disassembler.cmake")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(disassembler_cache "$ENV{XDG_CACHE_HOME}/dravelin/sources")
else()
  set(disassembler_cache "$ENV{HOME}/.cache/dravelin/sources")
endif()

# Where the tarball `name` is kept (${path_var}), and what is wrong with
# it there (${problem_var}): empty when it is there with its SHA-256.
function(disassembler_tarball name path_var problem_var)
  set(path "${disassembler_cache}/${disassembler_${name}_file}")
  set(problem "")
  if(NOT EXISTS "${path}")
    set(problem "${path} is missing")
  else()
    file(SHA256 "${path}" actual)
    if(NOT actual STREQUAL disassembler_${name}_sha256)
      set(problem "${path} has the SHA-256 ${actual}, not ${disassembler_${name}_sha256}")
    endif()
  endif()
  set(${path_var} "${path}" PARENT_SCOPE)
  set(${problem_var} "${problem}" PARENT_SCOPE)
endfunction()
