# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash
# Both programs on the samples, for the stages that hold a build to this
# tree's programs, to source:
#
#   runs_on_samples BIN   the runs of the tresk and vondle in the folder
#                         BIN on samples/, as text: for each its command,
#                         status, standard output and error stream
#
# It runs in the stage's tree (samples/ there) and keeps each run's streams
# in the stage's scratch folder, $work.
runs_on_samples() {
    local bin=$1 run status
    (
        cd samples
        for run in "tresk PROG.EXE PROG2.EXE" "tresk PROG.EXE PROG2.EXE -H100" \
            "vondle prog" "vondle prog -X" "tresk PROG.EXE" "vondle nosuch"; do
            # shellcheck disable=SC2086 # the run's words
            set -- $run
            status=0
            "$bin/$1" "${@:2}" >"$work/out" 2>"$work/err" || status=$?
            echo "== $run: status $status"
            cat "$work/out"
            echo "== stderr"
            cat "$work/err"
        done
    )
}
