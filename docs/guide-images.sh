#!/bin/sh
# The pictures of docs/guide.md, rendered from the command lines the guide
# shows: every ```sh block of the guide runs, in order, from a folder that
# stands for the repository root, with `moxpreview` calling the binary given.
#
#   sh docs/guide-images.sh
#       builds moxpreview in build/release (or uses $MOXPREVIEW) and replaces
#       docs/guide/*.png with what the guide's commands render
#   sh docs/guide-images.sh --check MOXPREVIEW SCRATCH
#       renders into the folder SCRATCH and compares byte for byte with
#       docs/guide/*.png: fails on a picture that differs, is missing or is
#       not made by any command
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
guide=$root/docs/guide.md

# Renders every picture under $2/docs/guide with the moxpreview binary $1.
render() {
    rm -rf "$2"
    mkdir -p "$2/docs/guide"
    {
        echo 'set -eu'
        echo 'moxpreview() { "$QOR_GUIDE_MOXPREVIEW" "$@"; }'
        awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$guide"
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

moxpreview=${MOXPREVIEW:-}
if [ -z "$moxpreview" ]; then
    (cd "$root" && cmake --preset gallery >/dev/null)
    cmake --build "$root/build/release" --target moxpreview
    moxpreview=$root/build/release/tools/moxpreview
fi
scratch=$root/build/guide-images
render "$moxpreview" "$scratch"
mkdir -p "$root/docs/guide"
rm -f "$root"/docs/guide/*.png
cp "$scratch"/docs/guide/*.png "$root/docs/guide/"
echo "guide: $(ls "$root"/docs/guide/*.png | wc -l) pictures in docs/guide"
