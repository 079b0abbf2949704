# SPDX-License-Identifier: BSD-2-Clause
# Makes SITE hold the page: every *.html, *.css and *.js of SOURCE (web/)
# and every file of LICENCES (the licences of the libraries the site
# carries, web/disassembler/), beside the generated programs.js, and
# nothing else, so that a file taken out of web/ leaves the site too.
#   cmake -DSOURCE=web -DLICENCES=<folder> -DSITE=build-web/site -P copy_site.cmake
cmake_minimum_required(VERSION 3.21)
file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.js)
file(GLOB licences RELATIVE ${LICENCES} ${LICENCES}/*)
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
  if(NOT name STREQUAL "programs.js" AND NOT name IN_LIST pages AND NOT name IN_LIST licences)
    file(REMOVE_RECURSE ${SITE}/${name})
  endif()
endforeach()
foreach(name IN LISTS pages)
  file(COPY_FILE ${SOURCE}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
foreach(name IN LISTS licences)
  file(COPY_FILE ${LICENCES}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
