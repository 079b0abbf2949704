# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash
# The opening every stage shares, sourced first with the word the stage's
# lines start with:
#
#   source "$(dirname "$0")/../support/stage.sh" NAME
#
# Strict mode, the tree's top as the working folder, $stage, $jobs (as
# many build jobs as this machine has cores), the skips
# (tests/support/skips.sh), and the few routines every stage fails or
# compares with:
#
#   fail MESSAGE            the stage fails here, saying why
#   same_text EXPECTED FOUND MESSAGE
#                           the stage fails with MESSAGE, after the
#                           differences, unless the two files' bytes
#                           are the same (each is read once, so either
#                           may be a <(command))
#   scratch_folder          $work, a folder of the stage's own, removed
#                           when the stage ends, with any job it left
#                           running in the background
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
stage=$1
jobs=$(nproc 2>/dev/null || echo 2)
source tests/support/skips.sh

fail() {  # MESSAGE
    echo "$stage: FAILED: $*" >&2
    exit 1
}

same_text() {  # EXPECTED FOUND MESSAGE
    diff "$1" "$2" >&2 || fail "$3"
}

scratch_folder() {
    work=$(mktemp -d)
    trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
}
