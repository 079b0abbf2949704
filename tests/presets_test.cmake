# SPDX-License-Identifier: BSD-2-Clause
# CMakePresets.json against the scripts that build: every build the stages,
# the release and the benchmarks configure comes from a preset, so that
# any build is `cmake --preset NAME && cmake --build --preset NAME`, and
# CI, which runs the stages, configures and builds every preset.
#
#   cmake -DSOURCE=<tree> -P tests/presets_test.cmake
#
# - each configure preset that is not hidden has a folder of its own and a
#   build preset of its name; each test preset is named after its configure
#   preset; a folder or configure preset inherited counts as the preset's
#   own (hidden presets are bases that carry a toolchain file and cache
#   variables for several, and are never built themselves);
# - no script configures with `cmake -S` or `-B` but through --preset (a
#   line that must, such as a test of the plain command, says "no preset:"
#   in a comment);
# - each --preset in the scripts and the guides names a preset of its
#   kind (a name made of a variable, "static-$arch", stands for those its
#   fixed part matches);
# - each configure preset is used by a script: by name, by such a pattern,
#   or, where a script's preset is a variable alone ("$arch"), by its name
#   among that script's words.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE)
  message(FATAL_ERROR "presets_test: no -DSOURCE=<tree>")
endif()
set(failures "")
macro(failure text)
  string(APPEND failures "  ${text}\n")
endmacro()

file(READ "${SOURCE}/CMakePresets.json" presets)
# A preset takes each field it lacks from the presets it inherits, in the
# order "inherits" names them, each with what it inherits in turn; a
# hidden preset is only such a base, and needs no folder or build preset
# of its own.
#
# presets_of(KIND OUT): the names of the kind's presets that are not
# hidden; OUT_dir_NAME their binaryDir (${presetName} in it read as their
# name), OUT_of_NAME their configurePreset, each as inherited. Every
# preset, hidden or not, is indexed as KIND_index_NAME.
function(presets_of kind out)
  set(names "")
  string(JSON count ERROR_VARIABLE missing LENGTH "${presets}" ${kind})
  if(missing)
    set(count 0)
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${presets}" ${kind} ${i} name)
      set(${kind}_index_${name} ${i})
      set(${kind}_index_${name} ${i} PARENT_SCOPE)
    endforeach()
    foreach(i RANGE ${last})
      string(JSON name GET "${presets}" ${kind} ${i} name)
      parents_of(${kind} ${i} parents)
      foreach(parent IN LISTS parents)
        if(NOT DEFINED ${kind}_index_${parent})
          string(REPLACE "Presets" "" what ${kind})
          failure("${what} preset ${name} inherits '${parent}', which CMakePresets.json lacks")
        endif()
      endforeach()
      string(JSON hidden ERROR_VARIABLE none GET "${presets}" ${kind} ${i} hidden)
      if(hidden STREQUAL "ON")
        continue()
      endif()
      list(APPEND names ${name})
      inherited_field(${kind} ${i} binaryDir dir)
      string(REPLACE "\${presetName}" "${name}" dir "${dir}")
      string(REPLACE "\${sourceDir}" "${SOURCE}" dir "${dir}")
      set(${out}_dir_${name} "${dir}" PARENT_SCOPE)
      inherited_field(${kind} ${i} configurePreset of)
      set(${out}_of_${name} "${of}" PARENT_SCOPE)
    endforeach()
  endif()
  set(${out} ${names} PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
# parents_of(KIND INDEX OUT): the names the preset's "inherits" gives, in
# its order.
function(parents_of kind i out)
  set(parents "")
  string(JSON type ERROR_VARIABLE none TYPE "${presets}" ${kind} ${i} inherits)
  if(type STREQUAL "STRING")
    string(JSON parents GET "${presets}" ${kind} ${i} inherits)
  elseif(type STREQUAL "ARRAY")
    string(JSON count LENGTH "${presets}" ${kind} ${i} inherits)
    math(EXPR last "${count} - 1")
    foreach(n RANGE ${last})
      string(JSON parent GET "${presets}" ${kind} ${i} inherits ${n})
      list(APPEND parents ${parent})
    endforeach()
  endif()
  set(${out} ${parents} PARENT_SCOPE)
endfunction()
# inherited_field(KIND INDEX FIELD OUT): the preset's FIELD, its own or
# inherited; empty where neither it nor a preset it inherits has one.
function(inherited_field kind i field out)
  string(JSON value ERROR_VARIABLE missing GET "${presets}" ${kind} ${i} ${field})
  if(NOT missing)
    set(${out} "${value}" PARENT_SCOPE)
    return()
  endif()
  parents_of(${kind} ${i} parents)
  foreach(parent IN LISTS parents)
    if(DEFINED ${kind}_index_${parent})
      inherited_field(${kind} ${${kind}_index_${parent}} ${field} value)
      if(NOT value STREQUAL "")
        set(${out} "${value}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
presets_of(configurePresets configure)
presets_of(buildPresets build)
presets_of(testPresets test)
if(NOT configure)
  failure("CMakePresets.json has no configure preset")
endif()

set(dirs "")
foreach(name IN LISTS configure)
  set(dir "${configure_dir_${name}}")
  if(dir STREQUAL "")
    failure("configure preset ${name} has no binaryDir, of its own or inherited")
  elseif(dir IN_LIST dirs)
    failure("configure preset ${name} shares its binaryDir ${dir}")
  endif()
  list(APPEND dirs "${dir}")
  if(NOT name IN_LIST build OR NOT build_of_${name} STREQUAL name)
    failure("configure preset ${name} has no build preset of its name")
  endif()
endforeach()
foreach(name IN LISTS build)
  if(NOT name IN_LIST configure)
    failure("build preset ${name} has no configure preset of its name")
  endif()
endforeach()
foreach(name IN LISTS test)
  if(NOT name IN_LIST configure OR NOT test_of_${name} STREQUAL name)
    failure("test preset ${name} is not named after its configure preset")
  endif()
endforeach()

# The scripts that build, and the guides that tell how.
file(GLOB scripts RELATIVE "${SOURCE}"
  "${SOURCE}/tests/*.sh" "${SOURCE}/tests/stages/*.sh" "${SOURCE}/tests/arch/*.sh"
  "${SOURCE}/tests/web/*.sh" "${SOURCE}/tests/support/*.sh" "${SOURCE}/cmake/scripts/*.sh"
  "${SOURCE}/bench/*.sh" "${SOURCE}/.ci/run")
file(GLOB guides RELATIVE "${SOURCE}" "${SOURCE}/*.md")
if(NOT scripts)
  failure("no scripts found under ${SOURCE}")
endif()

# Each file's lines, as they are: its own semicolons and backslashes are
# set aside first, which CMake's lists would read.
string(ASCII 1 semicolon)
string(ASCII 2 backslash)
macro(read_lines file)
  file(READ "${SOURCE}/${file}" text)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\\" "${backslash}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
endmacro()
# regex_of(TEXT OUT): a preset name as the scripts write it, a variable in
# it standing for any text.
function(regex_of text out)
  string(REGEX REPLACE "\\$\\{?[A-Za-z0-9_]+\\}?" "*" regex "${text}")
  string(REPLACE "*" ".*" regex "${regex}")
  set(${out} "${regex}" PARENT_SCOPE)
endfunction()

set(patterns "")
set(bare_files "")
foreach(file IN LISTS scripts guides)
  read_lines(${file})
  set(number 0)
  set(previous "")
  set(bare OFF)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" stripped)
    if(file IN_LIST scripts AND NOT stripped MATCHES "^#" AND line MATCHES "cmake[\" ]+(-S|-B) "
       AND NOT line MATCHES "--preset" AND NOT "${line}${previous}" MATCHES "no preset:")
      failure("${file}:${number} configures without a preset: ${stripped}")
    endif()
    set(previous "${line}")
    # Each --preset of the line, with the command it follows.
    set(rest "${line}")
    while(rest MATCHES "(ctest|cmake --build|cmake)[^|&${semicolon}]*--preset[ =]\"?([A-Za-z0-9_\${}-]+)\"?(.*)")
      set(command "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      set(rest "${CMAKE_MATCH_3}")
      if(command STREQUAL "ctest")
        set(kind test)
      elseif(command STREQUAL "cmake --build")
        set(kind build)
      else()
        set(kind configure)
      endif()
      if(name STREQUAL "NAME")
        continue()  # a guide's placeholder
      endif()
      regex_of("${name}" regex)
      set(matched OFF)
      foreach(candidate IN LISTS ${kind})
        if(candidate MATCHES "^${regex}$")
          set(matched ON)
        endif()
      endforeach()
      if(NOT matched)
        failure("${file}:${number}: no ${kind} preset '${name}' in CMakePresets.json")
      endif()
      if(NOT file IN_LIST scripts)
      elseif(regex STREQUAL ".*")
        set(bare ON)
      else()
        list(APPEND patterns "${regex}")
      endif()
    endwhile()
  endforeach()
  # A script whose preset is a variable alone takes its names from its
  # words: a name, or a name made with a variable ("static-$arch").
  if(bare)
    string(REGEX MATCHALL "[A-Za-z0-9_\${}-]+" words "${text}")
    foreach(word IN LISTS words)
      regex_of("${word}" regex)
      if(NOT regex MATCHES "^(\\.\\*)+$")
        list(APPEND patterns "${regex}")
      endif()
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES patterns)

foreach(name IN LISTS configure)
  set(used OFF)
  foreach(regex IN LISTS patterns)
    if(name MATCHES "^${regex}$")
      set(used ON)
    endif()
  endforeach()
  if(NOT used)
    failure("configure preset ${name} is used by no script, so no stage builds it")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "presets:\n${failures}")
endif()
list(LENGTH configure configured)
list(LENGTH test tested)
message("presets: ${configured} builds, each used by a script; ${tested} test presets; no script configures without a preset")
