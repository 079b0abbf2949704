#!/bin/bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the release archives of this tree:
#
#   bash cmake/scripts/release.sh [OUTDIR [ARCHIVE...]]
#
# into OUTDIR (default dist/):
#   dravelin_<debian version>_amd64.deb
#                                   the Debian package, built from
#                                   debian/ by dpkg-buildpackage
#                                   (debian_packages)
#   dravelin_<debian version>_<arch>.deb
#                                   the same for i386, arm64, armhf and
#                                   s390x, cross-built by
#                                   dpkg-buildpackage -a <arch>
#                                   (debian_packages_<arch>)
#   dravelin-<version>-<machine>-linux.tar.gz
#                                   the programs linked fully statically,
#                                   confined and stripped, with their
#                                   pages and licence, for any Linux
#                                   system of that machine: x86_64
#                                   (static_tarball), i686, aarch64, armhf
#                                   and s390x (static_tarball_<arch>)
#   dravelin-<version>.tar.gz       the source (source_tarball)
#   the Windows zip                 made by cmake/scripts/windows-zip.sh
#                                   (windows_zip)
#   DRAVELIN.ZIP                    the FreeDOS package of the MS-DOS
#                                   programs, built with cmake/toolchains/dos.cmake
#                                   (dos_zip)
#   dravelin-<version>-web.zip      the browser page, built with
#                                   cmake/toolchains/web.cmake (web_zip)
# Naming routines as ARCHIVE makes only those. Each archive is one routine
# below and the list `archives` runs them; another package is one routine
# more and its name in that list.
#
# Two runs on one commit give the same bytes, wherever the tree lies: the
# programs are built without paths of this machine, and every archive
# stamps its members with one time, SOURCE_DATE_EPOCH (by default the last
# commit's time, see cmake/scripts/source_date_epoch.cmake), in name order.
set -euo pipefail

tree=$(cd "$(dirname "$0")/../.." && pwd)
archives=(debian_packages debian_packages_i386 debian_packages_arm64 debian_packages_armhf
    debian_packages_s390x static_tarball static_tarball_i386 static_tarball_arm64
    static_tarball_armhf static_tarball_s390x source_tarball windows_zip dos_zip web_zip)

out=${1:-$tree/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)
chosen=("${archives[@]}")
if [ $# -gt 1 ]; then
    chosen=("${@:2}")
fi

# The modes of the files CPack writes and of the directories it stages,
# and of the source tree the Debian packages are built from, follow the
# umask; Debian's are 0644 and 0755.
umask 022
export LC_ALL=C
SOURCE_DATE_EPOCH=$(cmake -P "$tree/cmake/scripts/source_date_epoch.cmake")
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(dravelin VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
# The Debian packages' version, the latest entry of debian/changelog.
debian_version=$(sed -n '1s/^dravelin (\([^)]*\)).*/\1/p' "$tree/debian/changelog")
[ -n "$debian_version" ] || { echo "release: no version in debian/changelog" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

made() {  # $@ the archives a routine put into OUTDIR
    local archive
    for archive in "$@"; do
        echo "release: $out/$archive"
    done
}

# A fresh build of this tree by one of its presets (CMakePresets.json),
# tests left out, in a folder of its own: no cache or object of an
# earlier build can reach a package. $1 the build folder, $2 the preset,
# $3... further configure options.
release_build() {
    local build=$1 preset=$2
    shift 2
    cmake -S "$tree" --preset "$preset" -B "$build" -DDRAVELIN_TESTS=OFF "$@" >"$build.log" 2>&1 &&
        cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 ||
        { cat "$build.log" >&2; echo "release: the build in $build failed" >&2; exit 1; }
}

# The package CPack makes of one build: the tarball of a static one
# (cmake/modules/packaging.cmake). $1 the build folder, $2 the package's name
# pattern.
package_of() {
    local build=$1 pattern=$2 package
    (cd "$build" && cpack) >"$build/cpack.log" 2>&1 ||
        { cat "$build/cpack.log" >&2; echo "release: cpack failed in $build" >&2; exit 1; }
    package=$(cd "$build" && echo $pattern)
    [ -f "$build/$package" ] || { echo "release: cpack made no $pattern in $build" >&2; exit 1; }
    cp "$build/$package" "$out/"
    made "$package"
}

# The Debian package of this machine or, cross-built, of another
# architecture: the source package (this tree's files as the source tarball
# holds them, debian/ among them) built by dpkg-buildpackage, which checks
# the Build-Depends for that architecture first (libseccomp-dev:<arch>,
# from multiarch). The suite is not built (nocheck: the test stages and
# sbuild run it) and no debug symbol package is made. $1 the Debian
# architecture, empty for this machine's.
debian_package() {
    local arch=$1 top=$work/debian-${1:-native} copy options environment deb
    command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null ||
        { echo "release: no Debian package, dpkg-buildpackage or dh is missing (Debian: dpkg-dev debhelper)" >&2; exit 1; }
    copy=$top/dravelin-$version
    mkdir -p "$top"
    cmake -DCMAKE_INSTALL_PREFIX="$copy" -DDRAVELIN_SKIP="$out" -P "$tree/cmake/scripts/source_tree.cmake"
    options=(--no-sign -b -j"$jobs" -Pnocheck)
    environment=(DEB_BUILD_OPTIONS="nocheck noddebs")
    if [ -n "$arch" ]; then
        options+=(-a "$arch")
        cross_tools "$arch"
    else
        arch=$(dpkg --print-architecture)
    fi
    if [ "$arch" = s390x ]; then
        s390x_build "$copy"
    fi
    (cd "$copy" && env "${environment[@]}" dpkg-buildpackage "${options[@]}") >"$top.log" 2>&1 ||
        { cat "$top.log" >&2; echo "release: dpkg-buildpackage failed in $copy" >&2; exit 1; }
    deb=dravelin_${debian_version}_$arch.deb
    [ -f "$top/$deb" ] || { echo "release: dpkg-buildpackage made no $deb in $top" >&2; exit 1; }
    cp "$top/$deb" "$out/"
    made "$deb"
}

# s390x's libseccomp-dev cannot be installed beside this machine's libc on
# every mirror (the archive's libc6:s390x may lag behind this machine's
# libc6, and multiarch wants one version), so its build does without the
# Build-Depends check (-d), and takes the libraries from elsewhere:
# libseccomp unpacked from Debian's archive (cmake/scripts/unpack-seccomp.sh),
# found through cmake/toolchains/linux-s390x.cmake, named by the environment's
# CMAKE_TOOLCHAIN_FILE, beside debhelper's own cross settings; the C
# libraries the cross compiler's. dpkg-shlibdeps finds them all through
# LD_LIBRARY_PATH, and takes the Depends it cannot read from their
# packages (none is installed for s390x) from the line of
# cmake/texts/debian/depends, as debian/shlibs.local of the built copy.
# $1 that copy; adds to the caller's `options` and `environment`.
s390x_build() {
    local copy=$1 seccomp=$work/seccomp-s390x triplet=s390x-linux-gnu entry
    bash "$tree/cmake/scripts/unpack-seccomp.sh" s390x "$seccomp"
    # The run path a library outside the system folders would give the
    # programs is taken out by install, but its string stays, and with it
    # this build's folder.
    cat >"$work/toolchain-s390x.cmake" <<TOOLCHAIN
set(DRAVELIN_SECCOMP_ROOT "$seccomp" CACHE PATH "")
set(CMAKE_SKIP_BUILD_RPATH ON)
include("$copy/cmake/toolchains/linux-s390x.cmake")
TOOLCHAIN
    # LD_LIBRARY_PATH is where dpkg-shlibdeps finds the libraries; the
    # unpacked header's folder, which the debug information (and with it
    # the programs' build ID) would name, is named as if installed.
    options+=(-d)
    environment+=(CMAKE_TOOLCHAIN_FILE="$work/toolchain-s390x.cmake"
        LD_LIBRARY_PATH="/usr/$triplet/lib:$seccomp/usr/lib/$triplet"
        DEB_CXXFLAGS_APPEND="-ffile-prefix-map=$seccomp/usr=/usr")
    # Each package of the line, by the libraries (name and soname version)
    # it holds.
    declare -A libraries=([libc6]="libc 6;ld64 1" [libgcc-s1]="libgcc_s 1"
        [libstdc++6]="libstdc++ 6" [libseccomp2]="libseccomp 2")
    sed -n 's/^s390x //p' "$tree/cmake/texts/debian/depends" | sed 's/, /\n/g' |
        while IFS= read -r entry; do
            [ -n "${libraries[${entry%% *}]:-}" ] ||
                { echo "release: no library is known for '$entry' of cmake/texts/debian/depends" >&2; exit 1; }
            tr ';' '\n' <<<"${libraries[${entry%% *}]}" | sed "s/\$/ $entry/"
        done >"$copy/debian/shlibs.local"
    [ -s "$copy/debian/shlibs.local" ] ||
        { echo "release: cmake/texts/debian/depends has no line for s390x" >&2; exit 1; }
}

debian_packages() { debian_package ""; }
debian_packages_i386() { debian_package i386; }
debian_packages_arm64() { debian_package arm64; }
debian_packages_armhf() { debian_package armhf; }
debian_packages_s390x() { debian_package s390x; }

# The build machine's static tarball: both programs linked fully
# statically (the C and C++ libraries and libseccomp inside), so that they
# run on any Linux system of this machine, whatever its libraries, in an
# empty container too.
static_tarball() {
    local build=$work/static-linux
    release_build "$build" static -DCMAKE_BUILD_TYPE=Release -DDRAVELIN_SECCOMP=ON -DDRAVELIN_STATIC=ON
    package_of "$build" "dravelin-$version-*-linux.tar.gz"
}

# Stops unless the cross compiler of another Linux architecture is here.
# $1 its Debian name (the suffix of its toolchain file, which names the
# compiler's triplet).
cross_tools() {
    local arch=$1 triplet
    triplet=$(sed -n 's/^set(DRAVELIN_TRIPLET \(.*\))$/\1/p' "$tree/cmake/toolchains/linux-$arch.cmake")
    if ! command -v "$triplet-g++" >/dev/null; then
        echo "release: no $arch archive, $triplet-g++ is missing (Debian: g++-$triplet)" >&2
        exit 1
    fi
}

# The configure options of another Linux architecture's release build,
# beside its preset (static-<arch>: its toolchain file), into the caller's
# array `options`: confinement on as on the build machine. $1 its Debian
# name (the toolchain file's suffix). The target's libseccomp comes from
# multiarch; s390x's -dev package cannot be installed beside this
# machine's, so it is unpacked from Debian's archive.
cross_options() {
    local arch=$1
    cross_tools "$arch"
    # A library outside the target's system folders (s390x's libseccomp)
    # would give the programs a run path into this build's temporary
    # folder, which install takes out of the dynamic section but not out
    # of its strings. The packaged programs never run from the build tree.
    options=(-DCMAKE_BUILD_TYPE=Release -DDRAVELIN_SECCOMP=ON -DCMAKE_SKIP_BUILD_RPATH=ON)
    if [ "$arch" = s390x ]; then
        bash "$tree/cmake/scripts/unpack-seccomp.sh" "$arch" "$work/seccomp-$arch"
        options+=(-DDRAVELIN_SECCOMP_ROOT="$work/seccomp-$arch")
    fi
}

# Another Linux architecture's static tarball, cross-built. $1 its Debian
# name.
static_tarball_for() {
    local arch=$1 options
    cross_options "$arch"
    release_build "$work/static-$arch" "static-$arch" "${options[@]}" -DDRAVELIN_STATIC=ON
    package_of "$work/static-$arch" "dravelin-$version-*-linux.tar.gz"
}
static_tarball_i386() { static_tarball_for i386; }
static_tarball_arm64() { static_tarball_for arm64; }
static_tarball_armhf() { static_tarball_for armhf; }
static_tarball_s390x() { static_tarball_for s390x; }

# The release's source, as the source tarball and the FreeDOS package hold
# it: one top folder dravelin-<version>/ in the folder $1 (new), holding
# the files git tracks (cmake/scripts/source_tree.cmake, which also fills CPack's
# source package).
source_copy() {
    mkdir "$1"
    cmake -DCMAKE_INSTALL_PREFIX="$1/dravelin-$version" -DDRAVELIN_SKIP="$out" \
        -P "$tree/cmake/scripts/source_tree.cmake"
}

# The source tarball: the release's source, members in name order, owned
# by root, 0644 or 0755, all stamped SOURCE_DATE_EPOCH, and a gzip header
# without name or time.
source_tarball() {
    local name=dravelin-$version
    source_copy "$work/source"
    tar -C "$work/source" --create --format=gnu --sort=name \
        --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX \
        --mtime="@$SOURCE_DATE_EPOCH" "$name" | gzip -9n >"$out/$name.tar.gz"
    made "$name.tar.gz"
}

windows_zip() { bash "$tree/cmake/scripts/windows-zip.sh" "$out"; }

# The FreeDOS package: the folders of the DOS folder it installs into,
# every name 8.3 and upper case, the texts with CR LF line ends, as DOS
# editors and TYPE expect:
#   APPINFO/DRAVELIN.LSM   its entry in the Linux Software Map form that
#                          FreeDOS's package tools read
#   BIN/TRESK.EXE BIN/VONDLE.EXE
#   DOC/DRAVELIN/          README.TXT (cmake/texts/dos-readme.txt), LICENSE.TXT,
#                          and the manual pages as plain text, TRESK.TXT
#                          and VONDLE.TXT
#   SOURCE/DRAVELIN/SOURCES.ZIP
#                          the release's source, the files of the source
#                          tarball under dravelin-<version>/, where
#                          FreeDOS's repository wants a package's source
# zip -k marks the members as made on MS-DOS and keeps only the read-only
# attribute of each, -X leaves out owners and further times, and the list
# of members names files only, no folders. The members are deflated,
# which every DOS unzip reads, in name order, each stamped
# SOURCE_DATE_EPOCH as UTC (a zip's times have no time zone); the
# programs themselves hold no time or path. SOURCES.ZIP is made the same
# way but for -k (its names are the tree's, long and in any case, which
# DOS's package tools never unpack), its members stored rather than
# deflated: the package deflates SOURCES.ZIP as a whole, which compresses
# the source as well as its tarball does, where deflated members would
# pass through the package's deflation as they are.
dos_zip() {
    local build=$work/build-dos files=$work/dos source=$work/dos-source compiler date maintainer page
    compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$tree/cmake/toolchains/dos.cmake")
    if ! command -v "$compiler" >/dev/null; then
        echo "release: no DOS package, $compiler is missing (Debian: g++-${compiler%-g++})" >&2
        exit 1
    fi
    command -v zip >/dev/null || { echo "release: no DOS package, zip is missing (Debian: zip)" >&2; exit 1; }
    source "$tree/cmake/scripts/render_page.sh" ||
        { echo "release: no DOS package, neither mandoc nor groff is installed (Debian: mandoc)" >&2; exit 1; }
    # The DOS build keeps the build type its toolchain file chooses.
    release_build "$build" dos

    # The entry's date and maintainer are those of the version's changelog
    # entry, from its last line: " -- NAME <ADDRESS>  DATE".
    date=$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' "$tree/cmake/texts/debian/changelog")
    date=$(date -u -d "$date" +%Y-%m-%d)
    maintainer=$(sed -n '/^ -- /{s/^ -- \(.*>\)  .*/\1/p;q}' "$tree/cmake/texts/debian/changelog")

    mkdir -p "$files/APPINFO" "$files/BIN" "$files/DOC/DRAVELIN"
    with_crlf() { sed 's/\r*$/\r/'; }
    with_crlf >"$files/APPINFO/DRAVELIN.LSM" <<LSM
Begin3
Title:          Dravelin
Version:        $version
Entered-date:   $date
Description:    Compare files byte by byte (TRESK), print MZ headers (VONDLE)
Keywords:       exe, mz, header, relocation, compare, binary, executable
Author:         The Dravelin authors
Maintained-by:  $maintainer
Primary-site:   SOURCE\\DRAVELIN\\SOURCES.ZIP in this package, the files of dravelin-$version.tar.gz
Platforms:      DOS, FreeDOS
Copying-policy: BSD-2-Clause
End
LSM
    cp "$build/TRESK.EXE" "$build/VONDLE.EXE" "$files/BIN/"
    sed "s/@VERSION@/$version/g" "$tree/cmake/texts/dos-readme.txt" | with_crlf >"$files/DOC/DRAVELIN/README.TXT"
    with_crlf <"$tree/LICENSE" >"$files/DOC/DRAVELIN/LICENSE.TXT"
    for page in tresk vondle; do
        render_page "$tree/man/$page.1" | with_crlf >"$files/DOC/DRAVELIN/${page^^}.TXT"
    done

    source_copy "$source"
    # The tarball's modes, whatever the umask the tree was checked out with.
    find "$source" -type f -perm /111 -exec chmod 0755 {} +
    find "$source" -type f ! -perm /111 -exec chmod 0644 {} +
    find "$source" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    mkdir -p "$files/SOURCE/DRAVELIN"
    (cd "$source" && find . -type f | sed 's|^\./||' | sort |
        TZ=UTC zip -q -0 -X -D -@ "$files/SOURCE/DRAVELIN/SOURCES.ZIP")

    find "$files" -type f -exec chmod 0644 {} +
    find "$files" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$files" && find . -type f | sed 's|^\./||' | sort |
        TZ=UTC zip -q -9 -k -X -@ "$work/DRAVELIN.ZIP")
    mv -f "$work/DRAVELIN.ZIP" "$out/DRAVELIN.ZIP"
    made DRAVELIN.ZIP
}

# The browser page: the site folder of a web build (index.html, the page's
# scripts in their folders and styles, programs.js with both programs
# inside, the disassembler library's licences) and the licence,
# LICENSE.txt, as the site lays them out, so that unpacked anywhere its
# index.html opens as it is. Members in name order, 0644, stamped SOURCE_DATE_EPOCH as UTC,
# no owners or further times (zip -X), no folder entries (-D). The build
# takes the disassembler's sources from the cache that
# cmake/scripts/fetch_disassembler.cmake fills, and stops, naming it, without.
web_zip() {
    local build=$work/build-web files=$work/web name=dravelin-$version-web.zip
    command -v em++ >/dev/null || { echo "release: no web archive, em++ is missing (Debian: emscripten)" >&2; exit 1; }
    command -v zip >/dev/null || { echo "release: no web archive, zip is missing (Debian: zip)" >&2; exit 1; }
    release_build "$build" web -DCMAKE_BUILD_TYPE=Release
    mkdir -p "$files"
    cp -R "$build"/site/. "$files/"
    cp "$tree/LICENSE" "$files/LICENSE.txt"
    find "$files" -type f -exec chmod 0644 {} +
    find "$files" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$files" && find . -type f | sed 's|^\./||' | sort |
        TZ=UTC zip -q -X -D -@ "$work/$name")
    mv -f "$work/$name" "$out/$name"
    made "$name"
}

for archive in "${chosen[@]}"; do
    if ! printf '%s\n' "${archives[@]}" | grep -qxF -- "$archive"; then
        echo "release: no archive '$archive' (archives: ${archives[*]})" >&2
        exit 2
    fi
done
for archive in "${chosen[@]}"; do
    "$archive"
done
