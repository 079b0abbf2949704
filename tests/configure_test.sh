#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# What configure decides at every run, in one scratch tree configured
# again and again as a user's is: the suite and confinement each follow
# whether their library is there, also in a tree first configured before
# it was installed, and each says which in one line; asked for (ON) where
# its library is missing, configure stops and names the package. A
# library is hidden as if it were not installed, with
# CMAKE_DISABLE_FIND_PACKAGE_GTest and CMAKE_DISABLE_FIND_PACKAGE_Seccomp.
#
#   sh tests/configure_test.sh CMAKE SOURCE GENERATOR COMPILER STATIC
set -eu
cmake=$1 source=$2 generator=$3 compiler=$4 static=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# configure STATUS HIDDEN [OPTION...]: the scratch tree configured with
# the packages of HIDDEN ("GTest Seccomp", either, or none) hidden; the
# exit status must be STATUS (0 or 1). Its output is in $work/log.
configure() {
    want=$1 hidden=$2 status=0
    shift 2
    for package in GTest Seccomp; do
        case " $hidden " in
        *" $package "*) set -- "$@" "-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON" ;;
        *) set -- "$@" "-DCMAKE_DISABLE_FIND_PACKAGE_$package=OFF" ;;
        esac
    done
    # no preset: a tree as a user configures it, from the command line
    "$cmake" -S "$source" -B "$work/tree" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
        -DDRAVELIN_STATIC="$static" "$@" >"$work/log" 2>&1 || status=1
    if [ "$status" != "$want" ]; then
        cat "$work/log"
        echo "FAILED: configure with $hidden hidden, $*: status $status, not $want"
        failed=1
    fi
}
# said TEXT WHAT: the last configure's output has TEXT on exactly one line.
said() {
    count=$(grep -c -F -- "$1" "$work/log" || true)
    if [ "$count" != 1 ]; then
        grep -E -e '-- (Tests|Confinement):|Error|DRAVELIN_' "$work/log" || true
        echo "FAILED: $2: '$1' on $count lines, not one"
        failed=1
    fi
}
# stopped TEXT WHAT: the last configure's error message says TEXT (CMake
# wraps a message's lines, so they are read as one).
stopped() {
    if ! tr -s ' \n' '  ' <"$work/log" | grep -q -F -- "$1"; then
        cat "$work/log"
        echo "FAILED: $2: configure did not say '$1'"
        failed=1
    fi
}

configure 0 "GTest Seccomp"
said "-- Tests: off, GoogleTest not found (Debian: libgtest-dev)" "a first configure without GoogleTest"
said "-- Confinement: off, libseccomp not found (Debian: libseccomp-dev)" "a first configure without libseccomp"
said "-- Tests: " "a first configure without GoogleTest"
said "-- Confinement: " "a first configure without libseccomp"

configure 0 ""
said "-- Tests: on, GoogleTest found" "the same tree once GoogleTest is there"
said "-- Confinement: on, a seccomp filter" "the same tree once libseccomp is there"

configure 1 "GTest" -DDRAVELIN_TESTS=ON
stopped "DRAVELIN_TESTS=ON: the test suite needs GoogleTest, which is not found (Debian: libgtest-dev)" \
    "tests asked for without GoogleTest"

configure 1 "Seccomp" -DDRAVELIN_TESTS=AUTO -DDRAVELIN_SECCOMP=ON
stopped "DRAVELIN_SECCOMP=ON, but the programs cannot be confined here: libseccomp not found (Debian: libseccomp-dev)" \
    "confinement asked for without libseccomp"

configure 0 "" -DDRAVELIN_SECCOMP=OFF -DDRAVELIN_TESTS=OFF
said "-- Confinement: off, DRAVELIN_SECCOMP=OFF" "confinement left out"
said "-- Tests: off, DRAVELIN_TESTS=OFF" "tests left out"

[ "$failed" = 0 ] && echo "configure: the suite and confinement follow their libraries, each said in one line"
exit "$failed"
