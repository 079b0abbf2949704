#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The libraries that a module linking both programs' cores takes (the
# page's rules module, web/wasm/rules/, links tresk_core, vondle_core and what
# they need), linked together whole: no name is defined in two of them.
# An ordinary link does not show such a name while nothing pulls in one of
# the two objects that define it, so every object of every library goes
# into one relocatable link, where the linker refuses a second definition
# as it would in any module that came to need both (and takes the
# definitions it may merge, such as inline functions, once).
#
#   sh tests/core_names_test.sh CXX LIBRARY...
set -eu
cxx=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cxx" -r -nostdlib -o "$work/whole.o" -Wl,--whole-archive "$@" -Wl,--no-whole-archive \
    2>"$work/link.log"; then
    echo "core_names: FAILED: the libraries do not link whole:"
    sed 's/^/  /' "$work/link.log"
    exit 1
fi
echo "core_names: $# libraries link whole, each name defined once"
