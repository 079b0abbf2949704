# SPDX-License-Identifier: BSD-2-Clause
# The hardening flags of the Linux builds, included by the top
# CMakeLists.txt once it knows whether the build is a sanitizer build
# (DRAVELIN_SANITIZED); it also reads DRAVELIN_DOS, DRAVELIN_WEB and
# DRAVELIN_STATIC. tests/stages/30-package.sh checks the flags in a release
# build's compile commands; it and 60-arch-packages.sh run hardening-check
# on the packaged programs.
#
# Hardening, as Debian builds its own packages (dpkg-buildflags with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all): checked buffer functions, stack
# canaries and probes, format checks, a position-independent program with
# its relocations read-only and bound at start-up, and on x86 the code
# compiled for control-flow enforcement (below). The programs read hostile
# files, so a fault should stop them rather than hand over control.
# Sanitizer and fuzz builds bring their own instrumentation, which these
# would only disturb; the Windows build keeps its own defaults, and the DOS
# and web builds have no run-time for any of them. Each flag is tried
# first, so another compiler still builds, with what it accepts.
if(NOT (DRAVELIN_SANITIZED OR WIN32 OR DRAVELIN_DOS OR DRAVELIN_WEB))
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  set(hardening_compile -fstack-protector-strong -fstack-clash-protection
      -Wformat -Werror=format-security)
  # -fcf-protection puts an end-branch instruction at each target of an
  # indirect jump or call and marks each object for indirect-branch
  # tracking and shadow stacks (readelf -n: "x86 feature: IBT, SHSTK").
  # The linker marks a program only when every object it links is marked,
  # and the loader enforces the marks only when every library it loads is
  # marked too. On Debian 12 neither holds: glibc's start files (Scrt1.o,
  # crti.o, crtn.o) are unmarked, and so are libc, libstdc++, libgcc_s and
  # libseccomp, so the programs carry no mark (hardening-check: "Control
  # flow integrity: no") and the end-branch instructions are no-ops, one
  # 4-byte instruction a function. The flag is kept for the systems whose
  # C library and run-times are built with the marks, where our objects
  # are what would otherwise drop them from the programs.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    list(APPEND hardening_compile -fcf-protection)
  endif()
  set(hardening_link -Wl,-z,relro -Wl,-z,now)
  # A fully static program cannot be a PIE here (it would need -static-pie).
  if(NOT DRAVELIN_STATIC)
    list(APPEND hardening_compile -fPIE)
    list(APPEND hardening_link -pie)
  endif()
  # -Werror=format-security means nothing without -Wformat, so each flag
  # is tried beside it.
  set(CMAKE_REQUIRED_FLAGS -Wformat)
  foreach(flag IN LISTS hardening_compile)
    string(MAKE_C_IDENTIFIER "DRAVELIN_CXX${flag}" accepted)
    check_cxx_compiler_flag(${flag} ${accepted})
    if(${accepted})
      add_compile_options(${flag})
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_FLAGS)
  foreach(flag IN LISTS hardening_link)
    string(MAKE_C_IDENTIFIER "DRAVELIN_LD${flag}" accepted)
    check_linker_flag(CXX ${flag} ${accepted})
    if(${accepted})
      add_link_options(${flag})
    endif()
  endforeach()
  # The checked functions need optimisation; unoptimised glibc builds warn.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
