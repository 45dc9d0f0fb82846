#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian packages from the build tree's programs (cpack) and checks
# them as the distribution would: lintian with no error and no warning (the
# packages' own overrides apply), hardening-check on every installed program,
# and the installed manual pages formatted without a message.
# Usage: package-check.sh BUILD_DIR SCRIPTS_DIR FORTIFY_PROBE
set -eu
usage="usage: package-check.sh BUILD_DIR SCRIPTS_DIR FORTIFY_PROBE"
build=${1:?$usage}
scripts=${2:?$usage}
probe=${3:?$usage}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    echo "cpack failed"
    exit 1
}
set -- "$work"/out/*.deb
for package in kelvane kelvane-cli; do
    ls "$work"/out/"$package"_*.deb >/dev/null 2>&1 || { echo "no $package package made"; exit 1; }
done

# Debian 12's C start files (crt1.o, crti.o) carry no IBT/SHSTK note, so
# the linker leaves it out of every program, /bin/ls included: the
# control-flow test of hardening-check cannot pass there. The code is
# compiled with -fcf-protection all the same, which the endbr64 landing pads
# show.
hardening() {
    hardening-check --nocfprotection "$@"
}
# The probe, built with the tree's flags, passes every test, fortified calls
# included.
if ! hardening "$probe"; then
    echo "the tree's flags do not harden the fortify probe"
    exit 1
fi

failed=0
for deb in "$@"; do
    name=$(basename "$deb")
    echo "== $name"
    dpkg-deb --field "$deb" Package Version Depends Recommends
    if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"; then
        echo "$name: lintian reports errors or warnings"
        failed=1
    fi
    root=$work/root/$name
    mkdir -p "$root"
    dpkg-deb -x "$deb" "$root"
    for program in $(find "$root/usr/bin" "$root/usr/libexec" -type f 2>/dev/null | LC_ALL=C sort); do
        # A program none of whose libc calls has a buffer of known size has
        # nothing for _FORTIFY_SOURCE to check ("only unprotected functions
        # found"); the probe above shows the flag is there. Every other
        # test still applies to it.
        report=$(hardening "$program") || {
            if ! printf '%s\n' "$report" | grep -q 'Fortify Source functions: no, only unprotected functions found' \
                || ! hardening --nofortify "$program" >/dev/null; then
                printf '%s\n' "$report"
                echo "$name: $(basename "$program") lacks hardening"
                failed=1
            fi
        }
        printf '%s\n' "$report"
        if ! objdump -d --no-show-raw-insn "$program" | grep -q 'endbr64'; then
            echo "$name: $(basename "$program") is not built with -fcf-protection"
            failed=1
        fi
    done
    pages=$(find "$root/usr/share/man" -name '*.gz' 2>/dev/null | LC_ALL=C sort)
    if [ -z "$pages" ]; then
        echo "$name: no manual page"
        failed=1
    elif ! sh "$scripts/man-warnings.sh" $pages; then
        failed=1
    fi
done
exit $failed
