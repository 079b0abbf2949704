#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Measures tresk against cmp and against the bare cost of reading its files.
#
#   bash bench/run.sh [path/to/tresk]
#
# Without an argument, tresk is built in Release in build-bench/ (the
# package preset: tests off).
# All data is made in a temporary folder (mktemp -d, so $TMPDIR is honoured)
# and removed at the end; about 5 GiB of disk and as much free memory are
# wanted, so that the files stay in the page cache. Each figure is the median
# of several runs, by hyperfine where it is installed, else by a plain loop.
# The exit status is 1 when a target is missed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly gib=$((1024 * 1024 * 1024))
readonly mib=$((1024 * 1024))
readonly big_runs=7     # the 1 GiB pairs, about a third of a second a run
readonly random_runs=5  # the 32 MiB random pair; cmp -l takes seconds
readonly memory_runs=5

if [ $# -gt 1 ] || [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
    echo "usage: bash bench/run.sh [path/to/tresk]" >&2
    exit 2
fi
if [ $# -eq 1 ]; then
    tresk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    [ -x "$tresk" ] || { echo "not an executable: $1" >&2; exit 2; }
else
    echo "== building tresk (Release) in build-bench/"
    cmake -S "$root" --preset package -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build-bench" --target tresk -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
    tresk=$root/build-bench/tresk
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

available_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$available_kib" -lt $((5 * 1024 * 1024)) ]; then
    echo "need about 5 GiB free in $work (df -h shows $((available_kib / 1024)) MiB)" >&2
    exit 2
fi
memory_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
if [ "$memory_kib" -lt $((5 * 1024 * 1024)) ]; then
    echo "warning: under 5 GiB of free memory; the 1 GiB files may not stay cached"
fi

echo "== making data in $work"
# big.a and big.b are identical; big.c differs from big.a in three bytes
# 100 bytes before its end.
head -c $gib /dev/urandom >"$work/big.a"
cp "$work/big.a" "$work/big.b"
cp "$work/big.a" "$work/big.c"
printf 'XYZ' | dd of="$work/big.c" bs=1 seek=$((gib - 100)) conv=notrunc status=none
head -c $mib "$work/big.a" >"$work/small.a"
cp "$work/small.a" "$work/small.b"
head -c $((32 * mib)) /dev/urandom >"$work/random.a"
head -c $((32 * mib)) /dev/urandom >"$work/random.b"
# Written out and read once, so every run finds the inputs in memory.
sync
cat "$work"/big.* "$work"/small.* "$work"/random.* >/dev/null

# median_seconds RUNS PREPARE COMMAND: the median wall time of COMMAND in
# seconds; PREPARE (may be empty) runs untimed before each run.
csv=$work/times.csv
if command -v hyperfine >/dev/null; then
    timer="hyperfine $(hyperfine --version | awk '{ print $2 }')"
    median_seconds() {
        local runs=$1 prepare=$2 command=$3
        local options=(--ignore-failure --warmup 1 --runs "$runs" --style none --export-csv "$csv")
        [ -n "$prepare" ] && options+=(--prepare "$prepare")
        # Its warnings (outliers, cmp's status 1) would only clutter the table.
        if ! hyperfine "${options[@]}" "$command" >/dev/null 2>"$work/hyperfine.log"; then
            cat "$work/hyperfine.log" >&2
            exit 2
        fi
        awk -F, 'NR == 2 { print $4 }' "$csv"
    }
else
    timer="a plain loop (hyperfine is not installed)"
    median_seconds() {
        local runs=$1 prepare=$2 command=$3 run start end
        local times=()
        for ((run = 0; run <= runs; ++run)); do
            [ -n "$prepare" ] && bash -c "$prepare"
            start=$(date +%s%N)
            bash -c "$command" || true
            end=$(date +%s%N)
            [ "$run" -gt 0 ] && times+=("$((end - start))")  # run 0 is the warm-up
        done
        printf '%s\n' "${times[@]}" | sort -n |
            awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
                                      printf "%.6f\n", m / 1e9 }'
    }
fi

missed=0
# check VALUE OP LIMIT: sets verdict to "met" or "MISSED" for VALUE <= LIMIT
# (or >=), and counts a miss.
check() {
    if awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { exit !(op == "<=" ? v <= l : v >= l) }'; then
        verdict=met
    else
        verdict=MISSED
        missed=$((missed + 1))
    fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f ms", s * 1000 }'; }

out=$work/out.txt
floor_of() {
    echo "dd if=$1 bs=16383 of=/dev/null status=none; dd if=$2 bs=16383 of=/dev/null status=none"
}

# big_pair TITLE FILE1 FILE2: tresk against cmp and against the floor.
big_pair() {
    local title=$1 a=$2 b=$3 tresk_s cmp_s floor_s tresk_cmp tresk_floor
    tresk_s=$(median_seconds $big_runs "" "'$tresk' '$a' '$b' >'$out'")
    cmp_s=$(median_seconds $big_runs "" "cmp '$a' '$b' >'$out'")
    floor_s=$(median_seconds $big_runs "" "$(floor_of "$a" "$b")")
    tresk_cmp=$(ratio "$tresk_s" "$cmp_s")
    tresk_floor=$(ratio "$tresk_s" "$floor_s")
    echo "$title (tresk $(ms "$tresk_s"), cmp $(ms "$cmp_s"), floor $(ms "$floor_s"))"
    check "$tresk_floor" "<=" 1.25
    printf '  tresk / floor  %5s   target <= 1.25  %s\n' "$tresk_floor" "$verdict"
    check "$tresk_cmp" "<=" 0.75
    printf '  tresk / cmp    %5s   target <= 0.75  %s\n' "$tresk_cmp" "$verdict"
}

echo "== timing with $timer: medians of $big_runs runs (1 GiB pairs), $random_runs runs (32 MiB pair)"
echo "tresk: $tresk"
echo
big_pair "identical 1 GiB pair" "$work/big.a" "$work/big.b"
big_pair "1 GiB pair differing 100 bytes before the end" "$work/big.a" "$work/big.c"

# Nearly every byte differs: the cost is writing the report. Each run starts
# without the previous report and with nothing left to write back to disk,
# so neither program pays for the other's output.
report_prepare="rm -f '$out'; sync"
tresk_s=$(median_seconds $random_runs "$report_prepare" "'$tresk' '$work/random.a' '$work/random.b' >'$out'")
tresk_bytes=$(wc -c <"$out")
cmp_s=$(median_seconds $random_runs "$report_prepare" "cmp -l '$work/random.a' '$work/random.b' >'$out'")
cmp_bytes=$(wc -c <"$out")
rm -f "$out"
speedup=$(ratio "$cmp_s" "$tresk_s")
echo "random 32 MiB pair, report to a file (tresk $(ms "$tresk_s") writing $((tresk_bytes / mib)) MiB," \
    "cmp -l $(ms "$cmp_s") writing $((cmp_bytes / mib)) MiB)"
check "$speedup" ">=" 4
printf '  cmp -l / tresk %5s   target >= 4     %s\n' "$speedup" "$verdict"

# max_resident_kib FILE1 FILE2: the median of GNU time's %M over the runs.
max_resident_kib() {
    local run
    for ((run = 0; run < memory_runs; ++run)); do
        /usr/bin/time -f %M -o "$work/memory" "$tresk" "$1" "$2" >"$out"
        cat "$work/memory"
    done | sort -n | awk '{ m[NR] = $1 } END { print m[int((NR + 1) / 2)] }'
}
if [ -x /usr/bin/time ] && /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
    small_kib=$(max_resident_kib "$work/small.a" "$work/small.b")
    big_kib=$(max_resident_kib "$work/big.a" "$work/big.b")
    growth=$((big_kib - small_kib))
    check "${growth#-}" "<=" 512
    echo "maximum resident size of tresk, identical pairs (GNU time %M)"
    printf '  1 MiB pair %s KiB, 1 GiB pair %s KiB: difference %s KiB   target within 512 KiB  %s\n' \
        "$small_kib" "$big_kib" "$growth" "$verdict"
else
    echo "maximum resident size: skipped (GNU time, Debian package time, is not installed)"
fi

echo
if [ "$missed" -eq 0 ]; then
    echo "all targets met"
else
    echo "$missed target(s) missed"
    exit 1
fi
