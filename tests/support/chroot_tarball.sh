# SPDX-License-Identifier: BSD-2-Clause
# shellcheck shell=bash disable=SC2154 # the stage sets $work and fail
# The chroot tarballs that the Debian stages make with mmdebstrap, for
# them to source: of this machine's Debian release ($suite) and
# architecture ($arch), from the Debian archive this machine installs from
# (its apt source files that name the release; none: mmdebstrap's
# default, deb.debian.org with the release's updates and security
# archives). Each is made once and kept in $cache, DRAVELIN_SBUILD_CACHE
# (default ~/.cache/dravelin-sbuild); remove one to have it made anew.

# shellcheck disable=SC1091 # the machine's own file
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || fail "/etc/os-release names no release (VERSION_CODENAME)"
arch=$(dpkg --print-architecture)
cache=${DRAVELIN_SBUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dravelin-sbuild}

sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -f "$file" ] && grep -qE "^[^#]*\\b$suite\\b" "$file"; then
        sources+=("$file")
    fi
done

chroot_tarball() {  # $1 the tarball, $2... mmdebstrap's options
    local tarball=$1 log
    # Kept beside the stage's other logs where it keeps them ($logs).
    log=${logs:-$work}/mmdebstrap-$(basename "$1").log
    shift
    [ -f "$tarball" ] && return
    mkdir -p "$cache"
    mmdebstrap "$@" "$suite" "$tarball.new.tar.zst" "${sources[@]}" >"$log" 2>&1 || {
        if declare -F why >/dev/null; then why "$log"; else tail -n 30 "$log" >&2; fi
        rm -f "$tarball.new.tar.zst"
        fail "mmdebstrap $* failed"
    }
    mv "$tarball.new.tar.zst" "$tarball"
}
