#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: the unit tests run sanitized code and the
# golden tests run the sanitized programs. Any report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan
jobs=$(nproc 2>/dev/null || echo 2)

compiler=${CXX:-g++}
if ! command -v "$compiler" >/dev/null; then
    echo "sanitize: skipped, no C++ compiler $compiler"
    exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
    ! "$probe/probe"; then
    echo "sanitize: skipped, $compiler cannot build with -fsanitize=address,undefined here"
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
# Confinement does not mix with the sanitizers' own system calls.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" \
    -DDRAVELIN_SANITIZE=ON -DDRAVELIN_SECCOMP=OFF
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
