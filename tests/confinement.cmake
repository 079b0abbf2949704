# SPDX-License-Identifier: BSD-2-Clause
# The programs confine themselves only in a build with DRAVELIN_SECCOMP.
if(NOT DRAVELIN_SECCOMP)
  return()
endif()

# Confines itself as the programs do, then makes the call it is told to.
add_executable(confinement_probe confinement_probe.cpp)
target_link_libraries(confinement_probe PRIVATE dravelin_host)
if(DRAVELIN_STATIC)
  # Linked as the programs are, so that it runs where they run.
  target_link_options(confinement_probe PRIVATE -static)
endif()

dravelin_test(confinement_test confinement_test.cpp)
target_compile_definitions(confinement_test PRIVATE
  CONFINEMENT_PROBE="$<TARGET_FILE:confinement_probe>")
add_dependencies(confinement_test confinement_probe)
