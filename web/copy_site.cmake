# SPDX-License-Identifier: BSD-2-Clause
# Makes SITE hold the page: every *.html, *.css and *.js of SOURCE (web/)
# and the *.js of its folders of the page's scripts, each at the same path
# as in web/, and every file of LICENCES (the licences of the libraries the
# site carries, web/wasm/disassembler/), beside the generated programs.js, and
# nothing else, so that a file or a folder taken out of web/ leaves the
# site too.
#   cmake -DSOURCE=web -DLICENCES=<folder> -DSITE=build-web/site -P copy_site.cmake
cmake_minimum_required(VERSION 3.21)
# The page's scripts by concern, in the order index.html loads them.
set(script_folders lib engine shell bytes compare header)
file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.js)
foreach(folder IN LISTS script_folders)
  file(GLOB scripts RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.js)
  list(APPEND pages ${scripts})
endforeach()
file(GLOB licences RELATIVE ${LICENCES} ${LICENCES}/*)
file(GLOB_RECURSE present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
  if(NOT name STREQUAL "programs.js" AND NOT name IN_LIST pages AND NOT name IN_LIST licences)
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()
# A folder left empty by that goes too.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS folders)
  if(IS_DIRECTORY ${SITE}/${name} AND NOT name IN_LIST script_folders)
    file(REMOVE_RECURSE ${SITE}/${name})
  endif()
endforeach()
foreach(folder IN LISTS script_folders)
  file(MAKE_DIRECTORY ${SITE}/${folder})
endforeach()
foreach(name IN LISTS pages)
  file(COPY_FILE ${SOURCE}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
foreach(name IN LISTS licences)
  file(COPY_FILE ${LICENCES}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
