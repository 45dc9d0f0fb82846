#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file says its licence in an SPDX line among its first three
# lines, where tools that collect licences look. Prints each file without one
# and fails if there is any.
# Usage: spdx-headers.sh SOURCE_DIR
set -eu
root=${1:?usage: spdx-headers.sh SOURCE_DIR}
cd "$root"
missing=0
checked=0
# The first three lines of a file, read without a process per file.
first_lines() {
    l1= l2= l3=
    { IFS= read -r l1 || :; IFS= read -r l2 || :; IFS= read -r l3 || :; } <"$1"
}
is_shell_script() {
    case $l1 in
    '#!'*/sh | '#!'*/sh' '* | '#!'*/bash | '#!'*/bash' '* | '#!'*'env sh'* | '#!'*'env bash'*) return 0 ;;
    esac
    return 1
}
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find src tests bench tools cmake scripts -type f | LC_ALL=C sort >"$list"
while IFS= read -r file; do
    case $file in
    *.cpp | *.h | *.c | */CMakeLists.txt | *.cmake | *.sh) first_lines "$file" ;;
    */*.*) continue ;;
    *)
        first_lines "$file"
        is_shell_script || continue
        ;;
    esac
    checked=$((checked + 1))
    case "$l1
$l2
$l3" in
    *SPDX-License-Identifier:*) ;;
    *)
        echo "no SPDX-License-Identifier line in the first 3 lines: $file"
        missing=$((missing + 1))
        ;;
    esac
done <"$list"
if [ "$checked" -eq 0 ]; then
    echo "no source file found under $root"
    exit 1
fi
echo "$checked files checked, $missing without an SPDX line"
[ "$missing" -eq 0 ]
