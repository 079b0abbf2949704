#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Starts a statically linked program in an empty root, as the golden tests'
# emulator (DRAVELIN_PROGRAM_EMULATOR):
#
#     empty_root.sh ROOTS SCRATCH PROGRAM [ARGUMENT...]
#
# Each run makes a new root in ROOTS holding only two things, each mounted
# at its own path: PROGRAM, so that it sees the name it was started by,
# and the case's folder, the folder directly in SCRATCH (the tests'
# TMPDIR) that holds the current directory, so that names relative to
# the current directory and names of the folder alike reach the case's
# files. No C library, no loader, no /proc, /dev or /etc: a program that
# needed any of them would fail its case. The mounts live in a mount
# namespace of this run alone, which ends with it; the program replaces
# this script (and unshare), so its exit status and signals are the
# test's. Needs root (chroot, mount) and util-linux's unshare.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: empty_root.sh ROOTS SCRATCH PROGRAM [ARGUMENT...]" >&2
    exit 125
fi
roots=$1 scratch=$(cd "$2" && pwd -P) program=$3
shift 3
case $program in
/*) [ -f "$program" ] || { echo "empty_root: no program $program" >&2; exit 125; } ;;
*) echo "empty_root: $program is not an absolute name" >&2; exit 125 ;;
esac
here=$(pwd -P)
case $here/ in
"$scratch"/?*/) ;;
*)
    echo "empty_root: $here is not inside a case's folder in $scratch" >&2
    exit 125
    ;;
esac
inside=${here#"$scratch"/}
case_folder=$scratch/${inside%%/*}

root=$(mktemp -d "$roots/root-XXXXXX")
mkdir -p "$root$case_folder" "$root$(dirname "$program")"
: >"$root$program"
export DRAVELIN_ROOT=$root DRAVELIN_CASE=$case_folder DRAVELIN_HERE=$here DRAVELIN_RUN=$program
# The mounts are private, so that none of them shows outside this run.
exec unshare --mount --propagation private -- bash -c '
    mount --bind "$DRAVELIN_CASE" "$DRAVELIN_ROOT$DRAVELIN_CASE" &&
        mount --bind "$DRAVELIN_RUN" "$DRAVELIN_ROOT$DRAVELIN_RUN" || exit 125
    root=$DRAVELIN_ROOT here=$DRAVELIN_HERE run=$DRAVELIN_RUN
    unset DRAVELIN_ROOT DRAVELIN_CASE DRAVELIN_HERE DRAVELIN_RUN
    exec unshare --root="$root" --wd="$here" -- "$run" "$@"' empty_root "$@"
