#!/bin/sh
# The README's first command: build in Release and render the gallery.
set -eu
sh tools/gallery.sh
test -s build/gallery/index.html
echo "gallery: $(ls build/gallery/*.png | wc -l) images in build/gallery"
