#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The DOS programs (cmake/toolchains/dos.cmake, in build-dos) on DOS itself: one
# session of DOSBox and one of the FreeDOS kernel under qemu, each under a
# time limit, run the same command lines:
#   - every golden case of both programs that DOS can express, as the
#     golden tests of a native tree write them out (tests/support/
#     dos_export.h), each in a folder of its own;
#   - vondle on the DOS build's own TRESK.EXE and VONDLE.EXE and on the
#     samples, its report checked field by field against the header's
#     bytes as od reads them, and against the native vondle's report of
#     the same file;
#   - tresk across the 16383-byte block edges on files up to 200 KB, with
#     the native tresk's output on the same files;
#   - the programs of DRAVELIN.ZIP (cmake/scripts/release.sh dos_zip), unpacked,
#     on the block edges and the reports;
#   - the programs of every CMAKE_BUILD_TYPE (none, empty, Debug, Release,
#     RelWithDebInfo, MinSizeRel) on one of each; and outside DOS, a build
#     without optimisation refused at configure time and one with -O3 at
#     the link, each by its message.
# Each output is compared byte for byte with the expected one, every "\n"
# as CR LF, and each exit status as ERRORLEVEL tells it. One summary line
# per DOS; any failure fails the stage. The FreeDOS boot floppy comes from
# DRAVELIN_FREEDOS_IMG or ../shared/freedos/FDBOOT.IMG beside the tree;
# without it that half says so and is skipped (tests/support/skips.sh).
#
# The native tree is DRAVELIN_DOS_NATIVE_TREE (default build, which
# tests/run_all.sh has built before the stages run).
source "$(dirname "$0")/../support/stage.sh" dos
tree=$PWD
build=build-dos
native=${DRAVELIN_DOS_NATIVE_TREE:-build}
export LC_ALL=C

needs_tools "the stage" "g++-i686-linux-gnu dosbox qemu-system-x86 mtools dosfstools" \
    i686-linux-gnu-g++ dosbox qemu-system-i386 mcopy mkfs.fat perl od timeout || exit 0

scratch_folder

# ---- the programs -------------------------------------------------------

cmake --preset dos >"$work/build-dos.log" 2>&1 &&
    cmake --build --preset dos -j"$jobs" >>"$work/build-dos.log" 2>&1 ||
    { tail -n 30 "$work/build-dos.log" >&2; fail "the DOS build in $build failed"; }
for program in TRESK VONDLE; do
    [ "$(head -c 2 "$build/$program.EXE")" = MZ ] || fail "$build/$program.EXE is no MZ executable"
done

# On an 8086 or a 286 the compiler's code would crash the machine, so the
# start-up tells the processor first, in plain 8086 code, and on an older
# one takes a way of 8086 code too: its message and the exit. No emulator
# here offers such a processor, so the two ways are read instead: from the
# entry point to the first operand- or address-size prefix (where the 386's
# way begins), and from each place a jump there leads to, up to its second
# INT 21h, every instruction is one an 8086 has.
check_8086_start() {  # $1 the program
    local entry
    entry=$((32 + $(od -An -tu2 -j20 -N2 "$1" | tr -d ' ')))
    i686-linux-gnu-objdump -D -b binary -m i8086 --start-address=$entry \
        --stop-address=$((entry + 256)) "$1" | perl -e '
        my (@order, %code, %text);
        while (<STDIN>) {
            my ($at, $bytes, $insn) = /^\s*([0-9a-f]+):\t([^\t]*)\t(.*)$/ or next;
            $at = hex $at; push @order, $at; $code{$at} = $bytes; $text{$at} = "$insn ";
        }
        sub is8086 {
            my $at = shift;
            return 0 if $code{$at} =~ /^6[67] /;
            return 0 if $text{$at} =~ /^push +\$/;    # a push of an immediate came with the 186
            return $text{$at} =~ /^(pushf|popf|push|pop|mov|and|or|xor|sub|cmp|test|j[a-z]+|cld|rep stos|int) /;
        }
        my ($bad, %target) = (0);
        for my $at (@order) {
            last if $code{$at} =~ /^6[67] /;
            is8086($at) or print("before the test: $text{$at}\n"), $bad = 1;
            $target{hex $1} = 1 if $text{$at} =~ /^j[a-z]+ +0x([0-9a-f]+)/;
        }
        %target or print("no way out for an older processor\n"), $bad = 1;
        for my $way (keys %target) {
            my $ints = 0;
            for my $at (grep { $_ >= $way } @order) {
                last if $ints == 2;
                is8086($at) or print("on the way out: $text{$at}\n"), $bad = 1;
                $ints++ if $text{$at} =~ /^int /;
            }
            $ints == 2 or print("no exit behind $way\n"), $bad = 1;
        }
        exit $bad;'
}
for program in TRESK VONDLE; do
    check_8086_start "$build/$program.EXE" >"$work/start.txt" ||
        fail "$program.EXE runs code an 8086 lacks before it has told the processor: $(head -n 3 "$work/start.txt")"
done

# Every build type builds programs that work (each is run below, in both
# sessions) or stops at configure time with one line; an image too big for
# its segment fails to link, saying so.
types=(None "" Debug Release RelWithDebInfo MinSizeRel)
type_dirs=(NONE EMPTY DEBUG RELEASE RELDEBUG MINSIZE)
for i in "${!types[@]}"; do
    dir=$work/type-${type_dirs[i]}
    { cmake --preset dos -B "$dir" -DCMAKE_BUILD_TYPE="${types[i]}" &&
        cmake --build "$dir" -j"$jobs"; } >"$work/type.log" 2>&1 ||
        { tail -n 20 "$work/type.log" >&2; fail "the DOS build of type '${types[i]}' failed"; }
done
refusal="   The DOS build of type 'Debug' compiles without optimisation, which cannot link: give it -Os (every build type's default with cmake/toolchains/dos.cmake), or use -DCMAKE_BUILD_TYPE=MinSizeRel"
if cmake --preset dos -B "$work/type-O0" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" >"$work/type.log" 2>&1 || ! grep -qxF "$refusal" "$work/type.log"; then
    tail -n 20 "$work/type.log" >&2
    fail "a DOS build without optimisation was not refused at configure time with its one line"
fi
budget="the program does not fit its 64 KiB segment: code, data and .bss leave less than the 33808 bytes of heap and 6400 of stack it needs (build it with -Os)"
cmake --preset dos -B "$work/type-O3" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE=-O3 >"$work/type.log" 2>&1 || fail "the DOS build with -O3 does not configure"
if cmake --build "$work/type-O3" --target tresk >"$work/type.log" 2>&1 ||
    ! grep -qF ": $budget" "$work/type.log" || [ -e "$work/type-O3/TRESK.EXE" ]; then
    tail -n 20 "$work/type.log" >&2
    fail "the DOS build with -O3, too big for its segment, did not fail to link with the budget's message"
fi

golden=(tresk_golden_test vondle_golden_test)
[ -f "$native/CMakeCache.txt" ] || cmake --preset default -B "$native" >"$work/native.log" 2>&1
cmake --build "$native" -j"$jobs" --target tresk vondle "${golden[@]}" >>"$work/native.log" 2>&1 ||
    { tail -n 30 "$work/native.log" >&2; fail "the native tree $native does not build"; }
native=$(cd "$native" && pwd)

# ---- the cases ----------------------------------------------------------

# The disk both DOSes see as C:
#   \TRESK.EXE \VONDLE.EXE  the DOS build
#   \RUN.BAT                every command line
#   \C\nnnn\                one folder per case (subfolders: the root of a
#                           FAT disk holds 512 entries)
#   \O\                     each run's output nnnn.TXT and status nnnn.ST
#   \PKG\                   the unpacked DRAVELIN.ZIP, when it is made
disk=$work/disk
mkdir -p "$disk/C" "$disk/O"
cp "$build/TRESK.EXE" "$build/VONDLE.EXE" "$disk/"
# One line a run: output number, case folder number, the folder it runs
# in (relative to the case's), the program's DOS path, its arguments, the
# file of its expected output ("\n" line ends), its expected status, and
# what it is; apart by a byte that no field holds (not a tab: read would
# take two tabs around an empty field as one).
runs=$work/runs
sep=$'\x1f'
: >"$runs"
folders=0
new_folder() {  # the next case folder's number; the folder is made
    folders=$((folders + 1))
    printf -v folder %04d "$folders"
    mkdir -p "$disk/C/$folder"
}
add_run() {  # $1 case folder, $2 dir, $3 program, $4 args, $5 expected output, $6 status, $7 label
    local count
    count=$(($(wc -l <"$runs") + 1))
    (IFS=$sep && echo "$(printf %04d "$count")$sep$*") >>"$runs"
}

for test in "${golden[@]}"; do
    DRAVELIN_DOS_CASES=$work/cases "$native/$test" --gtest_brief=1 >"$work/$test.log" 2>&1 ||
        { tail -n 30 "$work/$test.log" >&2; fail "$native/$test fails natively"; }
done
for program in tresk vondle; do
    [ -d "$work/cases/$program" ] || fail "the golden tests wrote no $program case"
    for case in "$work/cases/$program"/*/; do
        case=${case%/}
        new_folder
        cp -R "$case/files/." "$disk/C/$folder/"
        mapfile -t words <"$case/args"
        add_run "$folder" "$(cat "$case/dir")" "\\${program^^}.EXE" "${words[*]}" \
            "$case/out" "$(cat "$case/status")" "$program ${case##*/}"
    done
done
golden_runs=$(wc -l <"$runs")

# vondle on the DOS build's own programs and on the samples (relocation
# entries, a code segment): the native vondle's report of the same file,
# and below, each field against the header's bytes.
self_runs=()
for file in "$build/TRESK.EXE" "$build/VONDLE.EXE" samples/PROG.EXE samples/PROG2.EXE; do
    new_folder
    cp "$file" "$disk/C/$folder/"
    name=$(basename "$file" .EXE)
    status=0
    (cd "$disk/C/$folder" && "$native/vondle" "${name,,}") >"$work/self-$folder.out" || status=$?
    add_run "$folder" "" '\VONDLE.EXE' "${name,,}" "$work/self-$folder.out" "$status" \
        "vondle on $name.EXE"
    self_runs+=("$(wc -l <"$runs"):$file")
done

# tresk across the block edges: the file is read 16383 bytes at a time,
# from its start and again from the end of an MZ header.
pattern() {  # $1 file, $2 length, $3 seed: bytes that rarely repeat
    perl -e 'my ($n, $s) = @ARGV; print pack("C*", map { ($_ * $s + ($_ >> 7)) & 255 } 0 .. $n - 1)' \
        "$2" "$3" >"$1"
}
flip() {  # $1 file, $2... offsets whose bytes are changed
    perl -e 'my $f = shift; open(my $h, "+<", $f) or die; binmode $h;
        for my $at (@ARGV) { seek($h, $at, 0); read($h, my $b, 1) == 1 or next;
            seek($h, $at, 0); print $h chr((ord($b) + 1 + $at % 5) & 255) } close $h or die' "$@"
}
mz_header() {  # $1 file, $2 header paragraphs: an MZ header and zeros to its end
    perl -e 'my $p = shift; my $h = pack("v14", 0x5A4D, 0, 1, 0, $p, 0, 0xFFFF, 0, 0, 0, 0, 0, 0x1C, 0);
        print $h, "\0" x ($p * 16 - length $h)' "$2" >"$1"
}
block=16383
edges=()
for k in 1 2 3 4 12; do
    edges+=($((k * block - 1)) $((k * block)) $((k * block + 1)))
done
edge_case() {  # $1 label, $2 the arguments; the files A and B in $here
    local label=$1 args=$2 status=0
    (cd "$here" && "$native/tresk" $args) >"$work/edge-$folder.out" || status=$?
    add_run "$folder" "" '\TRESK.EXE' "$args" "$work/edge-$folder.out" "$status" "tresk $label"
    edge_runs+=("$(wc -l <"$runs")")
}
edge_runs=()
new_folder && here=$disk/C/$folder
pattern "$here/A" 200000 7 && cp "$here/A" "$here/B"
flip "$here/B" 0 "${edges[@]}" 65535 65536 131071 199999
edge_case "edges, 200000 bytes" "A B"
new_folder && here=$disk/C/$folder
mz_header "$here/A" 32 && pattern "$work/body" 199488 11 && cat "$work/body" >>"$here/A"
cp "$here/A" "$here/B"
flip "$here/B" "${edges[@]}" $((block - 1 + 512)) $((block + 512)) $((2 * block + 512))
edge_case "edges behind a 512-byte header, both MZ" "A B -H0"
new_folder && here=$disk/C/$folder
mz_header "$here/A" 32 && cat "$work/body" >>"$here/A"
cp "$work/body" "$here/B"
flip "$here/B" "${edges[@]}"
edge_case "edges behind a header, the second plain" "A B"
for lengths in "16383 16384" "16384 16383" "32766 32767" "196596 196596" "196597 200000" "0 16383"; do
    set -- $lengths
    new_folder && here=$disk/C/$folder
    pattern "$here/A" "$1" 3 && pattern "$here/B" "$2" 3
    [ "$1" -lt 49149 ] || flip "$here/B" 49148 49149
    edge_case "lengths $1 and $2" "A B -H10"
done
# A run of differences across an edge, their deltas changing often.
new_folder && here=$disk/C/$folder
pattern "$here/A" 50000 5 && cp "$here/A" "$here/B"
flip "$here/B" $(seq $((block - 300)) 7 $((block + 300))) $(seq $((3 * block - 40)) $((3 * block + 40)))
edge_case "many rows across edges" "A B"

# ---- DRAVELIN.ZIP ---------------------------------------------------------

package=no
package_missing=$(first_missing zip:zip unzip:unzip dpkg-parsechangelog:dpkg-dev)
if [ -n "$package_missing" ]; then
    skip DRAVELIN.ZIP "$package_missing is missing"
else
    bash cmake/scripts/release.sh "$work/dist" dos_zip >"$work/release.log" 2>&1 ||
        { tail -n 30 "$work/release.log" >&2; fail "cmake/scripts/release.sh dos_zip failed"; }
    [ -f "$work/dist/DRAVELIN.ZIP" ] || fail "cmake/scripts/release.sh dos_zip made no DRAVELIN.ZIP"
    unzip -q "$work/dist/DRAVELIN.ZIP" -d "$disk/PKG"
    for program in TRESK VONDLE; do
        [ -f "$disk/PKG/BIN/$program.EXE" ] || fail "DRAVELIN.ZIP holds no BIN/$program.EXE"
    done
    # The package's programs on the same command lines as the build's:
    # tresk's across the block edges, vondle's reports.
    for run in "${edge_runs[@]}" "${self_runs[@]%%:*}"; do
        IFS=$sep read -r _ folder dir program args expected status label < <(sed -n "${run}p" "$runs")
        add_run "$folder" "$dir" "\\PKG\\BIN$program" "$args" "$expected" "$status" \
            "DRAVELIN.ZIP: $label"
    done
    package=yes
fi

# ---- the build types -------------------------------------------------------

# Each build type's programs on the command lines that need the most of
# the segment: tresk across the block edges with both buffers, and vondle.
mkdir "$disk/T"
for i in "${!types[@]}"; do
    mkdir "$disk/T/${type_dirs[i]}"
    cp "$work/type-${type_dirs[i]}/TRESK.EXE" "$work/type-${type_dirs[i]}/VONDLE.EXE" "$disk/T/${type_dirs[i]}/"
    for run in "${edge_runs[0]}" "${self_runs[0]%%:*}"; do
        IFS=$sep read -r _ folder dir program args expected status label < <(sed -n "${run}p" "$runs")
        add_run "$folder" "$dir" "\\T\\${type_dirs[i]}$program" "$args" "$expected" "$status" \
            "build type '${types[i]}': $label"
    done
done

# ---- the command lines ----------------------------------------------------

# ERRORLEVEL n holds for a status of n or more. An IF line's redirection
# is opened whether or not its condition holds, so each writes to the end
# of the status file: it holds S0 for 0, S1 for 1, S1 S2 for more.
while IFS=$sep read -r run folder dir program args _; do
    printf 'CD \\C\\%s%s\r\n' "$folder" "${dir:+\\${dir//\//\\}}"
    printf '%s %s >\\O\\%s.TXT\r\n' "$program" "$args" "$run"
    printf 'IF ERRORLEVEL 1 ECHO S1>>\\O\\%s.ST\r\n' "$run"
    printf 'IF ERRORLEVEL 2 ECHO S2>>\\O\\%s.ST\r\n' "$run"
    printf 'IF NOT ERRORLEVEL 1 ECHO S0>>\\O\\%s.ST\r\n' "$run"
done <"$runs" >"$disk/RUN.BAT"
printf 'CD \\\r\nECHO THE-END>\\O\\END.TXT\r\n' >>"$disk/RUN.BAT"
count=$(wc -l <"$runs")
# Generous: here DOSBox runs some 30 programs a second, the FreeDOS kernel
# 2 or 3.
limit=$((120 + 2 * count))

# ---- checking a session's outputs -----------------------------------------

crlf() { perl -pe 's/\n/\r\n/g'; }
status_of() {  # $1 status file: its statuses as the batch file wrote them
    [ -f "$1" ] || { echo "none"; return; }
    case $(tr -d '\r' <"$1" | tr '\n' ' ') in
    "S0 ") echo 0 ;;
    "S1 ") echo 1 ;;
    "S1 S2 ") echo "2 or more" ;;
    *) echo "unreadable ($(od -An -c "$1" | tr -s ' ' | head -c 60))" ;;
    esac
}

# The word at offset $2 of the file $1, unsigned and signed, as od reads it.
word() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
signed() { od -An -td2 -j"$2" -N2 "$1" | tr -d ' '; }

# vondle's report of an MZ file as its header's bytes give it.
header_report() {  # $1 the file, $2 the name vondle reports
    local file=$1 size count cs ip ss sp table i offset segment
    size=$(stat -c %s "$file")
    count=$(signed "$file" 6)
    cs=$(word "$file" 22) ip=$(word "$file" 20)
    ss=$(word "$file" 14) sp=$(word "$file" 16)
    table=$(word "$file" 24)
    printf '\n\nVONDLE - Dravelin EXE File Header Program\n\n\n'
    printf 'Program                     = %s\n' "$2"
    [ "$count" -ne 0 ] || [ "$cs" -eq 0 ] || printf 'WARNING:  File is Packed!\n\n'
    printf 'Program size                = %Xh - %dd\n' "$size" "$size"
    printf 'Overlay Number              = %d\n' "$(signed "$file" 26)"
    printf 'Size of header              = %04Xh\n' $(($(word "$file" 8) * 16 & 0xFFFF))
    printf 'Checksum                    = %04Xh\n\n' "$(word "$file" 18)"
    printf 'Code Segment                = %04Xh\n' "$cs"
    printf 'Instruction Pointer         = %04Xh\n' "$ip"
    printf 'CS:IP                       = %04X:%04X - %05Xh\n\n' "$cs" "$ip" $((cs * 16 + ip))
    printf 'Stack Segment               = %04Xh\n' "$ss"
    printf 'Stack Offset                = %04Xh\n' "$sp"
    printf 'SS:SP                       = %04X:%04X - %05Xh\n\n' "$ss" "$sp" $((ss * 16 + sp))
    printf 'Number of relocation items  = %d\n' "$count"
    printf 'First Relocation Address    = %04Xh\n' "$table"
    if [ "$count" -gt 0 ]; then
        printf '\n\t\t\t    Locations\nRelocation Addresses:'
        for ((i = 0; i < count; i++)); do
            [ $((table + 4 * i + 4)) -le "$size" ] || { echo "(entry $i past the end)"; continue; }
            offset=$(word "$file" $((table + 4 * i))) segment=$(word "$file" $((table + 4 * i + 2)))
            printf '\n\t\t\t%-4d: %04X:%04X - %05Xh' $((i + 1)) "$segment" "$offset" \
                $((segment * 16 + offset))
        done
    fi
    printf '\n'
}

# Compares every run of one session; $1 the DOS, $2 its O folder.
check_session() {
    local dos=$1 outputs=$2 passed=0 failed=0 shown=0 got got_status
    local run folder dir program args expected status label entry file
    while IFS=$sep read -r run folder dir program args expected status label; do
        got=$outputs/$run.TXT
        got_status=$(status_of "$outputs/$run.ST")
        if [ -f "$got" ] && crlf <"$expected" | cmp -s - "$got" && [ "$got_status" = "$status" ]; then
            passed=$((passed + 1))
            continue
        fi
        failed=$((failed + 1))
        shown=$((shown + 1))
        [ "$shown" -le 25 ] || continue
        echo "$dos: FAILED $label: $program $args (in \\C\\$folder${dir:+\\$dir})" >&2
        [ "$got_status" = "$status" ] || echo "    status $got_status, expected $status" >&2
        if [ ! -f "$got" ]; then
            echo "    no output file" >&2
        elif ! crlf <"$expected" | cmp -s - "$got"; then
            echo "    output differs: $(crlf <"$expected" | cmp - "$got" 2>&1 | head -n 1)" >&2
            diff <(crlf <"$expected" | od -An -c | head -n 400) <(od -An -c "$got" | head -n 400) |
                head -n 12 | sed 's/^/    /' >&2 || true
        fi
    done <"$runs"
    # The reports of the DOS build's own programs and the samples, field
    # by field.
    for entry in "${self_runs[@]}"; do
        run=$(printf %04d "${entry%%:*}")
        file=${entry#*:}
        [ -f "$outputs/$run.TXT" ] || continue
        header_report "$file" "$(basename "$file")" | crlf >"$work/header.txt"
        if cmp -s "$work/header.txt" "$outputs/$run.TXT"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "$dos: FAILED vondle's report of $file is not its header's bytes as od reads them:" >&2
            diff <(tr -d '\r' <"$work/header.txt") <(tr -d '\r' <"$outputs/$run.TXT") |
                head -n 20 >&2 || true
        fi
    done
    echo "$dos: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# The runs on the full disk B: (FreeDOS only): status 1, the one error
# line of each program on COM2, and what was written a true start of the
# report, of at most the 2 KiB that were left.
check_full_disk() {
    local failed=0 program kept lines expected
    mkdir "$work/full"
    cp "$work/freedos/O/FULLV.TXT" "$work/full/V.TXT" 2>/dev/null || true
    mcopy -i "$full" ::T.TXT "$work/full/" 2>/dev/null || true
    for program in vondle tresk; do
        case $program in vondle) kept=V ;; tresk) kept=T ;; esac
        if [ "$(status_of "$work/freedos/O/FULL$kept.ST")" != 1 ]; then
            echo "freedos: FAILED $program on a full disk: status $(status_of "$work/freedos/O/FULL$kept.ST"), expected 1" >&2
            failed=1
        fi
        crlf <"$work/full-$program.out" >"$work/full/$program.crlf"
        if [ ! -f "$work/full/$kept.TXT" ] || [ "$(stat -c %s "$work/full/$kept.TXT")" -gt 2048 ] ||
            ! head -c "$(stat -c %s "$work/full/$kept.TXT")" "$work/full/$program.crlf" |
                cmp -s - "$work/full/$kept.TXT"; then
            echo "freedos: FAILED $program on a full disk: what reached B: is no start of its report" >&2
            failed=1
        fi
    done
    # The shell's own bytes on COM2 are bare line ends.
    lines=$(tr -d '\r' <"$work/serial2" | grep -v '^$' || true)
    expected=$(printf '%s\n' "vondle: cannot write standard output: No space left on device" \
        "tresk: cannot write standard output: No space left on device")
    if [ "$lines" != "$expected" ]; then
        echo "freedos: FAILED on a full disk the error streams held:" >&2
        printf '%s\n' "$lines" | head -n 6 | sed 's/^/    /' >&2
        failed=1
    fi
    [ "$failed" -eq 0 ] && echo "freedos: full disk: 2 passed, 0 failed"
    [ "$failed" -eq 0 ]
}

# ---- DOSBox ---------------------------------------------------------------

cp -R "$disk" "$work/dosbox"
cat >"$work/dosbox.conf" <<EOF
[cpu]
cycles=max
[autoexec]
mount c "$work/dosbox"
c:
call \\RUN.BAT
exit
EOF
# DOSBox keeps its own settings in the home folder: a scratch one here.
started=$SECONDS
dosbox_status=0
mkdir "$work/home"
HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout "$limit" dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1 ||
    dosbox_status=$?
result=passed
if [ "$dosbox_status" -ne 0 ] || [ ! -f "$work/dosbox/O/END.TXT" ]; then
    echo "dos: DOSBox did not finish its $count runs (status $dosbox_status; $limit s allowed)" >&2
    result=FAILED
fi
check_session dosbox "$work/dosbox/O" || result=FAILED
echo "dos: DOSBox session: $count runs in $((SECONDS - started)) s"

# ---- the FreeDOS kernel ---------------------------------------------------

floppy=${DRAVELIN_FREEDOS_IMG:-$tree/../shared/freedos/FDBOOT.IMG}
if [ ! -f "$floppy" ]; then
    skip_beyond_ci "the FreeDOS session" "no boot floppy at $floppy (set DRAVELIN_FREEDOS_IMG)"
else
    # The kernel reads C: only from a FAT16 partition at sector 63 whose
    # table entry gives the geometry it computes itself: 16 heads, 63
    # sectors a track. 130 cylinders: 64 MiB.
    cylinders=130
    sectors=$((cylinders * 16 * 63))
    hd=$work/HD.IMG
    truncate -s $((sectors * 512)) "$hd"
    perl -e 'my ($sectors, $cylinders) = @ARGV; my $last = $cylinders - 1;
        print pack("C8 V2", 0x80, 1, 1, 0, 0x06, 15, 63 | (($last >> 8) & 3) << 6, $last & 255,
            63, $sectors - 63)' "$sectors" "$cylinders" |
        dd of="$hd" bs=1 seek=446 conv=notrunc status=none
    printf '\x55\xaa' | dd of="$hd" bs=1 seek=510 conv=notrunc status=none
    mkfs.fat -F 16 --offset 63 -h 63 -g 16/63 "$hd" $(((sectors - 63) / 2)) >/dev/null
    export MTOOLS_SKIP_CHECK=1
    # A full disk under redirection: B:, a floppy with 2 KiB left, takes
    # a listing and a difference report far longer than that. DOS writes
    # fewer bytes than asked; each program ends with status 1 and one line
    # on its error stream, which CTTY sends to COM2. (DOSBox's drives
    # never fill up, so this runs on the FreeDOS kernel only.)
    mkdir "$disk/FULL"
    perl -e 'print pack("v14", 0x5A4D, 0, 1, 0x7FFF, 2, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0)' >"$disk/FULL/L.EXE"
    head -c 4000 /dev/zero >"$disk/FULL/A"
    perl -e 'print pack("C*", map { 1 + $_ % 2 } 1 .. 4000)' >"$disk/FULL/B"
    (cd "$disk/FULL" && "$native/vondle" l >"$work/full-vondle.out" && "$native/tresk" A B >"$work/full-tresk.out")
    full=$work/B.IMG
    mkfs.fat -C "$full" 360 >/dev/null
    room=$(mdir -i "$full" :: | tr -d ' ' | sed -n 's/^\([0-9]*\)bytesfree$/\1/p')
    head -c $((room - 2048)) /dev/zero >"$work/FILL.BIN"
    mcopy -i "$full" "$work/FILL.BIN" ::
    mcopy -s -i "$hd@@32256" "$disk"/* ::
    cp "$floppy" "$work/FD.IMG"
    chmod u+w "$work/FD.IMG"
    {
        printf 'ECHO OFF\r\nC:\r\nCALL \\RUN.BAT\r\nCD \\FULL\r\nCTTY COM2\r\n'
        printf '\\VONDLE.EXE l >B:\\V.TXT\r\nIF ERRORLEVEL 1 ECHO S1>\\O\\FULLV.ST\r\n'
        # The first report is copied out and dropped, so the second finds the same room.
        printf 'COPY B:\\V.TXT \\O\\FULLV.TXT >NUL\r\nDEL B:\\V.TXT\r\n'
        printf '\\TRESK.EXE A B >B:\\T.TXT\r\nIF ERRORLEVEL 1 ECHO S1>\\O\\FULLT.ST\r\n'
        printf 'CTTY CON\r\nECHO THE-END> COM1\r\n'
    } >"$work/AUTOEXEC.BAT"
    mcopy -o -i "$work/FD.IMG" "$work/AUTOEXEC.BAT" ::AUTOEXEC.BAT
    # cache=unsafe: the guest's writes need not reach the image before qemu
    # ends, and the image is read only after that. COM1 carries the end
    # marker; the shell's device output would change other bytes.
    started=$SECONDS
    : >"$work/serial"
    timeout "$limit" qemu-system-i386 -m 16 -display none -nic none -no-reboot -boot a \
        -drive file="$work/FD.IMG",format=raw,if=floppy \
        -drive file="$hd",format=raw,if=ide,cache=unsafe \
        -drive file="$full",format=raw,if=floppy,index=1,cache=unsafe \
        -serial file:"$work/serial" -serial file:"$work/serial2" >"$work/qemu.log" 2>&1 &
    qemu=$!
    while kill -0 "$qemu" 2>/dev/null && ! grep -q THE-END "$work/serial"; do
        sleep 0.5
    done
    ended=no
    grep -q THE-END "$work/serial" && ended=yes
    kill "$qemu" 2>/dev/null || true
    wait "$qemu" 2>/dev/null || true
    mkdir "$work/freedos"
    mcopy -s -i "$hd@@32256" ::O "$work/freedos/"
    if [ $ended = no ]; then
        echo "dos: the FreeDOS kernel did not finish its $count runs ($limit s allowed)" >&2
        result=FAILED
    fi
    check_session freedos "$work/freedos/O" || result=FAILED
    check_full_disk || result=FAILED
    echo "dos: FreeDOS session: $count runs in $((SECONDS - started)) s"
fi

[ "$result" = passed ] || fail "see above"
echo "dos: $golden_runs golden cases, ${#self_runs[@]} header reports," \
    "${#edge_runs[@]} block-edge comparisons; DRAVELIN.ZIP run: $package;" \
    "${#types[@]} build types run, -O0 refused at configure time, -O3 at the link"
