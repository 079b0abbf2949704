#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: the unit tests run sanitized code and the
# golden tests run the sanitized programs. Any report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan
jobs=$(nproc 2>/dev/null || echo 2)
stage=sanitize
source tests/support/skips.sh

compiler=${CXX:-g++}
if ! command -v "$compiler" >/dev/null; then
    skip "the stage" "no C++ compiler $compiler (Debian: g++)"
    exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
    ! "$probe/probe"; then
    skip "the stage" "$compiler cannot build and run a program with -fsanitize=address,undefined here"
    exit 0
fi

# A report aborts the process (status 134, never a plausible exit status of
# the programs), leaks included; the programs, the test executables and
# the death tests' children all inherit these.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
# The sanitizers' fopencookie wrapper keeps the cookie in memory that the
# leak check does not scan, so the test streams' cookie looks lost when a
# death test's child ends with such a stream open.
cat >"$probe/lsan.supp" <<'EOF'
leak:openScriptedStream
EOF
export LSAN_OPTIONS=suppressions=$probe/lsan.supp:print_suppressions=0
# The sanitize preset, in build-asan: confinement does not mix with the
# sanitizers' own system calls.
cmake --preset sanitize -DCMAKE_CXX_COMPILER="$compiler"
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

# Sanitizers asked for the usual way, in CMAKE_CXX_FLAGS (the default
# preset in build-asan-flags), leave the seccomp filter out (it would kill
# their run-times' system calls) and say so once at configure time; the
# programs then run as the sanitizer build's do. Asked for beside
# confinement in so many words, the configure refuses.
flags_build=build-asan-flags
cmake --preset default -B "$flags_build" -DCMAKE_CXX_COMPILER="$compiler" -DDRAVELIN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined >"$probe/flags.log"
said=$(grep -c -e '-- Confinement: off, a sanitizer build' "$probe/flags.log" || true)
if [ "$said" != 1 ] || [ "$(grep -c -e '-- Confinement: ' "$probe/flags.log")" != 1 ]; then
    echo "sanitize: a -fsanitize build told of its confinement $said times, not once"
    exit 1
fi
cmake --build "$flags_build" -j"$jobs"
run_sample() {  # $@ a command, run in samples/; its output and status
    local status=0
    (cd samples && "$@") >"$probe/out" 2>&1 || status=$?
    cat "$probe/out"
    echo "status $status"
}
for command in "tresk PROG.EXE PROG2.EXE" "tresk PROG.EXE PROG2.EXE -H100" "vondle prog" "vondle prog -"; do
    read -r program words <<<"$command"
    # shellcheck disable=SC2086 # the command's words
    expected=$(run_sample "$PWD/$build/$program" $words)
    # shellcheck disable=SC2086
    got=$(run_sample "$PWD/$flags_build/$program" $words)
    if [ "$got" != "$expected" ]; then
        echo "sanitize: $command built with -fsanitize in CMAKE_CXX_FLAGS gave"
        echo "$got"
        exit 1
    fi
done
if cmake --preset default -B "$probe/refused" -DCMAKE_CXX_COMPILER="$compiler" -DDRAVELIN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=address -DDRAVELIN_SECCOMP=ON >"$probe/refused.log" 2>&1 ||
    ! grep -q 'DRAVELIN_SECCOMP=ON with sanitizers' "$probe/refused.log"; then
    echo "sanitize: -fsanitize with -DDRAVELIN_SECCOMP=ON was not refused at configure time"
    exit 1
fi
echo "sanitize: -fsanitize in CMAKE_CXX_FLAGS builds unconfined programs that run"
