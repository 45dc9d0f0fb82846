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
is_shell_script() {
    case $1 in
    *.sh) return 0 ;;
    *.*) return 1 ;;
    esac
    head -n 1 "$1" | grep -Eq '^#!.*(/|env )(ba|da|k|z)?sh( |$)'
}
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find src tests bench tools cmake scripts -type f | LC_ALL=C sort >"$list"
while IFS= read -r file; do
    case $file in
    *.cpp | *.h | *.c | */CMakeLists.txt | *.cmake) ;;
    *) is_shell_script "$file" || continue ;;
    esac
    checked=$((checked + 1))
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier:'; then
        echo "no SPDX-License-Identifier line in the first 3 lines: $file"
        missing=$((missing + 1))
    fi
done <"$list"
if [ "$checked" -eq 0 ]; then
    echo "no source file found under $root"
    exit 1
fi
echo "$checked files checked, $missing without an SPDX line"
[ "$missing" -eq 0 ]
