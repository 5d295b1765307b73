#!/bin/sh
# The README's first command: build in Release and render the gallery.
set -eu
cmake --workflow --preset gallery
test -s build/gallery/index.html
echo "gallery: $(ls build/gallery/*.png | wc -l) images in build/gallery"
