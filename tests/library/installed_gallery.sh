#!/bin/sh
# The installed moxpreview renders the gallery from the installed presets,
# found by itself (no --presets): a preset added to the installed folder must
# show in the gallery.
#   installed_gallery.sh MOXPREVIEW PRESETS OUTPUT
set -eu
cp "$2/WhiteMarble.rsc" "$2/PackageProbe.rsc"
rm -rf "$3"
"$1" gallery "$3" --size 16 --quiet
for image in PackageProbe WhiteMarble BrickWall; do
    if [ ! -s "$3/$image.png" ]; then
        echo "the gallery has no $image.png" >&2
        exit 1
    fi
done
