#!/bin/sh
# The commands of docs/README.md, run with the moxpreview of the build DIR
# (their build/release/ read as DIR/) from a scratch folder standing for the
# repository root: each image they write must equal its checked-in copy.
#
#   sh gallery-images.sh DOCS_README BUILD_DIR SCRATCH
set -eu
[ $# -eq 3 ] || { echo "usage: $0 DOCS_README BUILD_DIR SCRATCH" >&2; exit 2; }
docs=$(cd "$(dirname "$1")" && pwd)
rm -rf "$3"
mkdir -p "$3/docs"
awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$1" |
    sed "s|^M=build/release/|M=$2/|" >"$3/commands.sh"
(cd "$3" && sh -eu ./commands.sh)
status=0 count=0
for made in "$3"/docs/*.png; do
    count=$((count + 1))
    cmp -s "$made" "$docs/${made##*/}" ||
        { echo "docs/${made##*/}: differs from what docs/README.md's command renders"; status=1; }
done
[ $count -gt 0 ] || { echo "docs/README.md: no command wrote an image"; exit 1; }
[ $status -eq 0 ] && echo "docs/README.md: $count images match their commands"
exit $status
