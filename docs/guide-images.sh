#!/bin/sh
# The pictures of docs/guide.md, rendered from the command lines the guide
# shows: every ```sh block of the guide runs, in order, from a folder that
# stands for the repository root, with `moxpreview` calling the binary given.
#
#   sh docs/guide-images.sh [--build DIR] [--into FOLDER] [--size WxH]
#       builds moxpreview in DIR (default build/release, configured with the
#       gallery preset) and replaces the pictures of FOLDER (default
#       docs/guide) with what the guide's commands render; --size renders every
#       picture at that size instead of the guide's, for a quick trial run
#   sh docs/guide-images.sh --check MOXPREVIEW SCRATCH
#       renders into the folder SCRATCH and compares byte for byte with
#       docs/guide/*.png: fails on a picture that differs, is missing or is
#       not made by any command
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
guide=$root/docs/guide.md

# Renders every picture under $2/docs/guide with the moxpreview binary $1, at
# the size $3 when it is given.
render() {
    rm -rf "$2"
    mkdir -p "$2/docs/guide"
    {
        echo 'set -eu'
        echo 'moxpreview() { "$QOR_GUIDE_MOXPREVIEW" "$@"; }'
        awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$guide" |
            if [ -n "${3:-}" ]; then sed -E "s/--size [0-9]+(x[0-9]+)?/--size $3/g"; else cat; fi
    } >"$2/commands.sh"
    (cd "$2" && QOR_GUIDE_MOXPREVIEW=$1 sh ./commands.sh)
}

if [ "${1:-}" = "--check" ]; then
    [ $# -eq 3 ] || { echo "usage: $0 --check MOXPREVIEW SCRATCH" >&2; exit 2; }
    render "$2" "$3"
    status=0
    for made in "$3"/docs/guide/*.png; do
        name=${made##*/}
        if [ ! -f "$root/docs/guide/$name" ]; then
            echo "docs/guide/$name: rendered by the guide but not checked in"
            status=1
        elif ! cmp -s "$made" "$root/docs/guide/$name"; then
            echo "docs/guide/$name: differs from what its command renders ($made)"
            status=1
        fi
    done
    for kept in "$root"/docs/guide/*.png; do
        [ -f "$3/docs/guide/${kept##*/}" ] ||
            { echo "docs/guide/${kept##*/}: checked in but no command of the guide renders it"; status=1; }
    done
    [ $status -eq 0 ] && echo "guide: $(ls "$3"/docs/guide/*.png | wc -l) pictures match their commands"
    exit $status
fi

build='' into=$root/docs/guide size=''
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=${2:?--build DIR}; shift 2 ;;
    --into) into=${2:?--into FOLDER}; shift 2 ;;
    --size) size=${2:?--size WxH}; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--into FOLDER] [--size WxH] | --check MOXPREVIEW SCRATCH" >&2
       exit 2 ;;
    esac
done
if [ -z "$build" ]; then
    build=$root/build/release
    (cd "$root" && cmake --preset gallery >/dev/null)
fi
cmake --build "$build" --target moxpreview
build=$(cd "$build" && pwd)
# Where the build puts the program (tools/CMakeLists.txt: bin/ of the build
# tree, as in an installed prefix).
moxpreview=$build/bin/moxpreview
scratch=$build/guide-images
render "$moxpreview" "$scratch" "$size"
mkdir -p "$into"
rm -f "$into"/*.png
cp "$scratch"/docs/guide/*.png "$into/"
echo "guide: $(ls "$into"/*.png | wc -l) pictures in $into"
