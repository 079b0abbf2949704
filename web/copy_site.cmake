# SPDX-License-Identifier: BSD-2-Clause
# Makes SITE hold the page: every *.html, *.css and *.js of SOURCE (web/),
# beside the generated programs.js, and nothing else, so that a file taken
# out of web/ leaves the site too.
#   cmake -DSOURCE=web -DSITE=build-web/site -P copy_site.cmake
cmake_minimum_required(VERSION 3.21)
file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.js)
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
  if(NOT name STREQUAL "programs.js" AND NOT name IN_LIST pages)
    file(REMOVE_RECURSE ${SITE}/${name})
  endif()
endforeach()
foreach(name IN LISTS pages)
  file(COPY_FILE ${SOURCE}/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
