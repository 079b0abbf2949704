#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# The Debian packages of i386, arm64, armhf and s390x, as cmake/scripts/release.sh
# makes them, cross-built from debian/ by dpkg-buildpackage -a ARCH: made
# twice, from this tree and from a copy of it in another
# folder, which must give the same bytes; then each .deb's fields, its
# Depends against the libraries its programs need, its files and modes,
# the machine its programs are for, lintian and hardening-check; and its
# programs, unpacked, run on the golden suites (the golden tests of both
# programs and the fault suite) from a native test tree pointed at them
# (DRAVELIN_PROGRAM_DIR): i386 directly where the kernel runs it, the
# others under qemu-user with the target's libraries as multiarch installs
# them. s390x has none here:
# its programs are built and run on the cross compiler's C library and
# libseccomp unpacked from Debian's archive (cmake/scripts/unpack-seccomp.sh), and
# its Depends is cmake/texts/debian/depends' line.
# One line per package: its size, Depends line and how it was tested.
# (The static tarballs of these architectures are 65-static.sh's.)
source "$(dirname "$0")/../support/stage.sh" arch-packages
tests=build-pkgtest-amd64
umask 022
export LC_ALL=C

needs_tools "the stage" "dpkg dpkg-dev debhelper binutils" dpkg-deb dpkg-query dpkg-buildpackage dh readelf ||
    exit 0

# A failure while the releases run in the background (below) ends them too.
scratch_folder
source tests/support/release_stage.sh

installed() {  # $@ packages, each installed
    local states
    states=$(dpkg-query -W -f='${db:Status-Status}\n' "$@" 2>/dev/null) || return 1
    [ "$(grep -cx installed <<<"$states")" -eq $# ]
}

source tests/support/architectures.sh

# missing_libraries ARCH: what this machine lacks of ARCH's own libraries
# to make its package, or nothing: packages of another architecture, which
# a mirror whose other architectures lag behind this machine's libc cannot
# install.
missing_libraries() {
    local arch=$1
    if [ "$arch" = s390x ]; then
        bash cmake/scripts/unpack-seccomp.sh s390x "$work/seccomp-s390x" >/dev/null 2>&1 ||
            echo "libseccomp for s390x (apt-get download libseccomp-dev:s390x libseccomp2:s390x failed)"
    elif ! installed "libseccomp-dev:$arch" "libstdc++6:$arch"; then
        echo "libseccomp-dev:$arch or libstdc++6:$arch"
    fi
}

# The architectures whose tools are here, with the command that starts
# their programs on this machine and the routines of cmake/scripts/release.sh that
# make their packages.
archs=()
routines=()
declare -A emulator_of
usable_architectures missing_libraries
for entry in "${usable[@]}"; do
    IFS=: read -r arch triplet emulator <<<"$entry"
    archs+=("$arch")
    routines+=("debian_packages_$arch")
    case $arch in
    s390x)
        emulator_of[$arch]="$emulator;-L;/usr/$triplet;-E;LD_LIBRARY_PATH=/usr/$triplet/lib:$work/seccomp-s390x/usr/lib/$triplet"
        ;;
    *) emulator_of[$arch]=$emulator ;;
    esac
done
if [ ${#archs[@]} -eq 0 ]; then
    echo "arch-packages: no architecture is left to test (above)"
    exit 0
fi
read_version

# The release's packages, twice (tests/support/release_stage.sh).
# Meanwhile the native test tree is built, pointed at where the first
# architecture's programs will be.
start_releases "${routines[@]}"

unpacked() { echo "$work/unpacked-$1"; }
test_tree() {  # $1 the architecture whose unpacked programs the tests run
    golden_test_tree "$1" "$(unpacked "$1")/usr/bin" "${emulator_of[$1]}"
}
test_tree "${archs[0]}"
wait_for_releases

# The ELF machine each architecture's programs must be built for.
declare -A machine_of=([i386]="Intel 80386" [arm64]=AArch64 [armhf]=ARM [s390x]="IBM S/390")

source tests/support/debian_package.sh
declare -A summary
for arch in "${archs[@]}"; do
    deb=dravelin_${debian_version}_$arch.deb
    [ -f "$work/dist-a/$deb" ] || fail "cmake/scripts/release.sh made no $deb"
    cmp "$work/dist-a/$deb" "$work/dist-b/$deb" ||
        fail "two releases of one source in two folders differ in $deb"
    deb=$work/dist-a/$deb

    check_deb_fields "$arch" "$debian_version" "$arch: "
    check_deb_members "$arch: "

    root=$(unpacked "$arch")
    dpkg-deb -x "$deb" "$root"
    for program in tresk vondle; do
        readelf -hW "$root/usr/bin/$program" | grep -qE "^ *Machine: +${machine_of[$arch]}\$" ||
            fail "$arch: the packaged $program is not for ${machine_of[$arch]}"
    done
    if [ "$arch" = armhf ]; then
        readelf -hW "$root/usr/bin/tresk" | grep -q 'hard-float ABI' || fail "armhf: tresk is not hard-float"
    fi

    # Depends: one entry for each library the programs load, no other; and
    # the line cmake/texts/debian/depends writes out where dpkg-shlibdeps cannot
    # read it (s390x), so that the written lines keep up with the read ones.
    depends=$(field Depends)
    same_text <(packages_needed "$root") <(packages_named "$depends") \
        "$arch: Depends '$depends' does not name the libraries the programs need (above: < needed, > named)"
    check_written_depends "$arch" "$arch: "
    summary[$arch]="$(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
done

# lintian on all of them in one run: no error and no warning.
debs=()
for arch in "${archs[@]}"; do
    debs+=("$work/dist-a/dravelin_${debian_version}_$arch.deb")
done
if checker lintian lintian; then
    lintian_clean "${debs[@]}" ||
        fail "lintian finds errors or warnings (above)"
fi
# hardening-check on each program: PIE, stack protector, fortified
# functions, read-only relocations bound at start-up. Control-flow marks
# exist on x86 alone, and Debian 12's i386 start files carry none, so no
# program linked there has them; stack-clash probes it can find only in x86
# code (elsewhere it says "unknown", which passes).
if checker hardening-check devscripts; then
    for arch in "${archs[@]}"; do
        hardening_clean "$(unpacked "$arch")/usr/bin" "$arch: " --nocfprotection
    done
fi

# The golden suites on each package's programs.
for arch in "${archs[@]}"; do
    [ "$arch" = "${archs[0]}" ] || test_tree "$arch"
    run_golden "$arch" "the packaged programs"
    if [ -z "${emulator_of[$arch]}" ]; then how="natively"; else how="under ${emulator_of[$arch]%%;*}"; fi
    echo "arch-packages: $arch: ok: ${summary[$arch]}; golden suites $how:" \
        "$passed passed, $skipped skipped; $checked, reproducible"
done
