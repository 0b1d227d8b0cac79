#!/bin/sh
# check-install.sh <cmake> <build folder> <source folder> <file>...
#
# Installs the build into a fresh prefix and checks what a packager gets: exactly the files
# named (relative to the prefix), each at the same place in the build folder, where the tests
# run the program (so the program's own relative look-up is the one they exercise), and no
# installed file holding the path of the source or build folder. A path found there would
# be somewhere the installed program might read from or load code out of.
set -eu
cmake=$1 build=$2 source=$3
shift 3

work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

printf '%s\n' "$@" | sort >"$work/expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed"
diff "$work/expected" "$work/installed" >&2 || fail "the install holds other files than those expected (< missing, > extra)"

for file in "$@"; do
    [ -f "$build/$file" ] || fail "the build folder has no $file, so the tests do not run what is installed"
done
[ -x "$prefix/$1" ] || fail "$1 is not executable"

for folder in "$source" "$build" "$(realpath "$source")" "$(realpath "$build")"; do
    holders=$(grep -rlF -e "$folder" "$prefix" || true)
    [ -z "$holders" ] || fail "these installed files hold the path $folder: $holders"
done

if [ "$failed" -eq 0 ]; then
    echo "The install holds the program, its plugin and its pictures, and no build or source path."
fi
exit "$failed"
