# SPDX-License-Identifier: BSD-2-Clause
# Builds both programs as WebAssembly with emscripten (em++), for the page
# in web/ and for node:
#   cmake --preset web && cmake --build --preset web
# leaves build-web/site/ (the page, opened from disk or any static server)
# and build-web/node/tresk, build-web/node/vondle (scripts node runs on
# the files of this machine). See web/CMakeLists.txt.
#
# The emscripten is the one the environment names: EMSCRIPTEN (its
# folder), else EMSDK (an emsdk checkout, as its emsdk_env.sh sets it),
# else that of the em-config on PATH, else Debian's (emscripten).
# DRAVELIN_EMSCRIPTEN_ROOT in the cache says which was taken.
if(DEFINED ENV{EMSCRIPTEN})
  set(emscripten_root "$ENV{EMSCRIPTEN}")
elseif(DEFINED ENV{EMSDK})
  set(emscripten_root "$ENV{EMSDK}/upstream/emscripten")
else()
  find_program(emscripten_config em-config NO_CACHE)
  if(emscripten_config)
    # em-config sits in emscripten's folder (Debian's /usr/bin/em-config
    # is a link into it); elsewhere it says where that folder is.
    get_filename_component(emscripten_root "${emscripten_config}" REALPATH)
    get_filename_component(emscripten_root "${emscripten_root}" DIRECTORY)
    if(NOT EXISTS "${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
      execute_process(COMMAND "${emscripten_config}" EMSCRIPTEN_ROOT
                      OUTPUT_VARIABLE emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
  else()
    set(emscripten_root /usr/share/emscripten)
  endif()
endif()
set(emscripten_platform "${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${emscripten_platform}")
  message(FATAL_ERROR "No emscripten at '${emscripten_root}' (no ${emscripten_platform}): set EMSDK "
                      "or EMSCRIPTEN, put its em-config on PATH, or install Debian's emscripten")
endif()
set(DRAVELIN_EMSCRIPTEN_ROOT "${emscripten_root}" CACHE INTERNAL "The emscripten of this build")
include("${emscripten_platform}")
set(DRAVELIN_WEB ON CACHE BOOL "Build the programs for the browser page and node" FORCE)

# emcc's JavaScript optimizer runs under the node on PATH and needs acorn,
# which Debian keeps in /usr/share/nodejs; a node from elsewhere (such as
# nodesource's) does not look there by itself. C is the disassembler's
# (web/wasm/disassembler/).
foreach(language CXX C)
  set(CMAKE_${language}_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_${language}_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()

# WebAssembly's 128-bit vector instructions, which every current engine
# runs (Chromium, Firefox, WebKit): the comparison's scan (tresk/compare.cpp)
# takes 16 bytes at a time with them.
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
