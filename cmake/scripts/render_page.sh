# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the archive scripts: defines render_page FILE, which prints a
# manual page as plain text without the overstrikes of bold and underline,
# with mandoc or else groff. Sourcing fails when neither is installed
# (Debian: mandoc).
if command -v mandoc >/dev/null; then
    render_page() { mandoc -Tascii "$1" | sed 's/.\x08//g'; }
elif command -v groff >/dev/null; then
    render_page() { groff -Tascii -P-cbou -man "$1"; }
else
    return 1
fi
