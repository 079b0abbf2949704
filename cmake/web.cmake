# SPDX-License-Identifier: BSD-2-Clause
# Builds both programs as WebAssembly with Debian's emscripten (em++), for
# the page in web/ and for node:
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake
#   cmake --build build-web
# leaves build-web/site/ (the page, opened from disk or any static server)
# and build-web/node/tresk, build-web/node/vondle (scripts node runs on
# the files of this machine). See web/CMakeLists.txt.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(DRAVELIN_WEB ON CACHE BOOL "Build the programs for the browser page and node" FORCE)

# emcc's JavaScript optimizer runs under the node on PATH and needs acorn,
# which Debian keeps in /usr/share/nodejs; a node from elsewhere (such as
# nodesource's) does not look there by itself.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# WebAssembly's 128-bit vector instructions, which every current engine
# runs (Chromium, Firefox, WebKit): the comparison's scan (tresk/compare.cpp)
# takes 16 bytes at a time with them.
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
