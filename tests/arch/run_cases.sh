#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Runs every case of CASES (see cases.txt) that applies to the Debian
# architecture ARCH with the programs in BIN on the fixtures in FIXTURES,
# using SCRATCH for output, and prints one line a case:
#
#     CASE <name> STATUS <n> OUT <sha256> ERR <sha256> SECCOMP <field>
#
# SECCOMP is the program's Seccomp field of /proc while it writes (held
# cases) and "-" otherwise. Busybox's sh runs this on the test machines and,
# where installed, on the host too, so both make the same calls.
#
#     run_cases.sh CASES FIXTURES BIN SCRATCH ARCH
set -u
# Arguments are used as written: no * or ? is ever expanded.
set -f
cases=$1 fixtures=$2 bin=$3 scratch=$4 arch=$5
out="$scratch/out" err="$scratch/err" pipe="$scratch/pipe"

checksum() { sha256sum < "$1" | { read -r sum rest; echo "$sum"; }; }

# The shell's own note on a killed child ("Bad system call") goes nowhere;
# what a program writes to its error stream is the case's.
exec 2> /dev/null

# The program is started into a pipe that nobody reads until its first
# bytes have arrived. It buffers its report until then, so by that time it
# has confined itself, and with more to write than the pipe holds it is
# still there, blocked in a write, when its status file is read.
held() {
    rm -f "$pipe"
    mkfifo "$pipe"
    (cd "$fixtures/$folder" && exec "$bin/$program" $arguments) > "$pipe" 2> "$err" < /dev/null &
    pid=$!
    exec 3< "$pipe"
    dd bs=1 count=1 <&3 > "$scratch/first" 2> /dev/null
    seccomp=$(awk '$1 == "Seccomp:" { print $2 }' "/proc/$pid/status")
    cat "$scratch/first" - <&3 > "$out"
    exec 3<&-
    wait "$pid"
    status=$?
}

while read -r name kind folder program arguments; do
    case $name in '' | '#'*) continue ;; esac
    case $kind in
    *@*)
        case ",${kind#*@}," in *",$arch,"*) ;; *) continue ;; esac
        kind=${kind%%@*}
        ;;
    esac
    seccomp=-
    case $kind in
    held)
        held
        ;;
    full)
        (cd "$fixtures/$folder" && exec "$bin/$program" $arguments) > /dev/full 2> "$err" < /dev/null
        status=$?
        : > "$out"
        ;;
    *)
        (cd "$fixtures/$folder" && exec "$bin/$program" $arguments) > "$out" 2> "$err" < /dev/null
        status=$?
        ;;
    esac
    [ -n "$seccomp" ] || seccomp=none
    echo "CASE $name STATUS $status OUT $(checksum "$out") ERR $(checksum "$err") SECCOMP $seccomp"
done < "$cases"
