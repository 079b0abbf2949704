#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Coverage-guided fuzzing of the input paths, with AddressSanitizer and
# UndefinedBehaviorSanitizer: each libFuzzer target of tests/fuzz runs for a
# bounded time (DRAVELIN_FUZZ_SECONDS, 60 by default) on a copy of its seed
# corpus. A crash, leak, sanitizer report, time-out or model mismatch fails
# the stage and leaves the input that caused it in the log.
source "$(dirname "$0")/../support/stage.sh" fuzz
build=build-fuzz
seconds=${DRAVELIN_FUZZ_SECONDS:-60}
targets=(vondle_report tresk_compare origin_value)

if ! command -v clang++ >/dev/null; then
    skip "the stage" "clang++ is missing (Debian: clang)"
    exit 0
fi
scratch_folder
cat >"$work/probe.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
EOF
if ! clang++ -fsanitize=fuzzer,address,undefined "$work/probe.cpp" -o "$work/probe" 2>/dev/null; then
    skip "the stage" "clang++ has no libFuzzer runtime (Debian: libclang-rt-14-dev)"
    exit 0
fi

# The fuzz preset, in build-fuzz, builds the targets; confinement does
# not mix with the sanitizers' own system calls.
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for target in "${targets[@]}"; do
    corpus=$work/corpus/$target
    mkdir -p "$corpus"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    log=$work/$target.log
    # The comparison needs room for files that cross a 16383-byte refill.
    maxLen=4096
    [ "$target" = tresk_compare ] && maxLen=40000
    status=0
    "$build/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len="$maxLen" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$work/$target-" \
        >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q 'runtime error:\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer' "$log"; then
        echo "fuzz: $target FAILED (status $status)"
        tail -n 60 "$log"
        for artifact in "$work/$target-"*; do
            [ -e "$artifact" ] || continue
            echo "input ${artifact##*/} (base64): $(base64 -w0 "$artifact")"
        done
        failed+=("$target")
        continue
    fi
    done_line=$(grep -a 'DONE ' "$log" | tail -n 1)
    runs=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz: $target ok, $runs runs in ${seconds}s;$(echo "$done_line" | sed -E 's/^#[0-9]+[[:space:]]+DONE//')"
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: failed: ${failed[*]}"
    exit 1
fi
