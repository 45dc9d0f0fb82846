#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats each manual page given as lintian does and fails on any message
# of groff or man (an unknown macro, a line that cannot be broken, a bad
# character), which man itself does not count as an error.
# Usage: man-warnings.sh PAGE...
set -eu
[ $# -gt 0 ] || { echo "usage: man-warnings.sh PAGE..."; exit 2; }
failed=0
for page in "$@"; do
    if [ ! -s "$page" ]; then
        echo "$page: missing or empty"
        failed=1
        continue
    fi
    messages=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) \
        || { echo "$page: man failed"; failed=1; }
    if [ -n "$messages" ]; then
        printf '%s:\n%s\n' "$page" "$messages"
        failed=1
    fi
done
exit $failed
