#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: the unit tests run sanitized code and the
# golden tests run the sanitized programs. Any report fails the stage.
source "$(dirname "$0")/../support/stage.sh" sanitize
build=build-asan

compiler=${CXX:-g++}
if ! command -v "$compiler" >/dev/null; then
    skip "the stage" "no C++ compiler $compiler (Debian: g++)"
    exit 0
fi
scratch_folder
echo 'int main() { return 0; }' >"$work/probe.cpp"
if ! "$compiler" -fsanitize=address,undefined "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
    ! "$work/probe"; then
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
cat >"$work/lsan.supp" <<'EOF'
leak:openScriptedStream
EOF
export LSAN_OPTIONS=suppressions=$work/lsan.supp:print_suppressions=0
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
    -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined >"$work/flags.log"
said=$(grep -c -e '-- Confinement: off, a sanitizer build' "$work/flags.log" || true)
if [ "$said" != 1 ] || [ "$(grep -c -e '-- Confinement: ' "$work/flags.log")" != 1 ]; then
    fail "a -fsanitize build told of its confinement $said times, not once"
fi
cmake --build "$flags_build" -j"$jobs"
run_sample() {  # $@ a command, run in samples/; its output and status
    local status=0
    (cd samples && "$@") >"$work/out" 2>&1 || status=$?
    cat "$work/out"
    echo "status $status"
}
for command in "tresk PROG.EXE PROG2.EXE" "tresk PROG.EXE PROG2.EXE -H100" "vondle prog" "vondle prog -"; do
    read -r program words <<<"$command"
    # shellcheck disable=SC2086 # the command's words
    expected=$(run_sample "$PWD/$build/$program" $words)
    # shellcheck disable=SC2086
    got=$(run_sample "$PWD/$flags_build/$program" $words)
    if [ "$got" != "$expected" ]; then
        echo "$got" >&2
        fail "$command built with -fsanitize in CMAKE_CXX_FLAGS gave the above"
    fi
done
if cmake --preset default -B "$work/refused" -DCMAKE_CXX_COMPILER="$compiler" -DDRAVELIN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=address -DDRAVELIN_SECCOMP=ON >"$work/refused.log" 2>&1 ||
    ! grep -q 'DRAVELIN_SECCOMP=ON with sanitizers' "$work/refused.log"; then
    fail "-fsanitize with -DDRAVELIN_SECCOMP=ON was not refused at configure time"
fi
echo "sanitize: -fsanitize in CMAKE_CXX_FLAGS builds unconfined programs that run"
