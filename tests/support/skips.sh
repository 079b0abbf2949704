# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash disable=SC2154 # tests/support/stage.sh sets $stage
# How a stage leaves out what this machine cannot test, sourced by
# tests/support/stage.sh once it has set $stage (the word the stage's
# lines start with):
#
#   skip PART REASON            for a cause .ci/run mends (a tool or
#                               package it installs, a setting it makes):
#                               under CI=true this fails the stage instead
#   skip_beyond_ci PART REASON  for a cause .ci/run cannot mend (a mirror
#                               without another architecture's packages,
#                               a container without /dev/fuse, a file CI
#                               does not hand over), allowed under CI=true
#   needs_tools PART PACKAGES TOOL...
#                               skips PART unless every TOOL is on this
#                               machine, naming the first one missing and
#                               the Debian PACKAGES that bring them, and
#                               then fails, for the caller to leave PART
#                               out: needs_tools "the stage" ... || exit 0
#   first_missing TOOL:PACKAGE...
#                               the first TOOL not on this machine, with
#                               the Debian PACKAGE that brings it ("zip
#                               (Debian: zip)"), or nothing
#
# PART is what is left out ("the stage", an architecture, an engine, the
# FreeDOS session), REASON why, with the Debian package that brings what
# is missing. Each prints "STAGE: PART skipped, REASON" and adds one line
# "STAGE: PART: REASON" to the file DRAVELIN_SKIPPED names, which
# tests/run_all.sh lists at its end. Neither ends the stage: a stage that
# skips everything exits after it.

skip() {  # PART REASON
    if [ "${CI:-}" = true ]; then
        echo "$stage: FAILED: $1 skipped under CI=true, $2 (.ci/run should provide it)" >&2
        exit 1
    fi
    skip_listed "$1" "$2"
}

skip_beyond_ci() {  # PART REASON
    skip_listed "$1" "$2 (beyond what .ci/run can provide)"
}

skip_listed() {  # PART REASON
    echo "$stage: $1 skipped, $2"
    if [ -n "${DRAVELIN_SKIPPED:-}" ]; then
        echo "$stage: $1: $2" >>"$DRAVELIN_SKIPPED"
    fi
}

needs_tools() {  # PART PACKAGES TOOL...
    local part=$1 packages=$2 tool
    shift 2
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            skip "$part" "$tool is missing${packages:+ (Debian: $packages)}"
            return 1
        fi
    done
}

first_missing() {  # TOOL:PACKAGE...
    local tool
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null || { echo "${tool%%:*} (Debian: ${tool#*:})"; return; }
    done
}
