#!/bin/sh
# The live editor in a real browser: headless Chromium driven by Selenium
# against `moxpreview serve` on 127.0.0.1 (tests/browser/editor_browser_test.py,
# the artist's tools in tests/browser/artist_browser_test.py and the 3D view
# in tests/browser/object_browser_test.py), with the moxpreview of the test
# build; and the editor as a static page (tests/browser/page_browser_test.py)
# from `python3 -m http.server`, its renderer built by the WebAssembly preset.
set -eu
cd "$(dirname "$0")/../.."

# The page's renderer: the WebAssembly preset (emscripten, acorn, fast_float
# for its number readers, and the GoogleTest sources its configuration builds
# from).
sh tools/install-packages.sh chromium chromium-driver python3-selenium emscripten node-acorn googletest libfast-float-dev

cmake --preset test >/dev/null
cmake --build --preset test --target moxpreview moxpreview_page
cmake --preset wasm >/dev/null
cmake --build build/wasm --target moxpage
page=$(mktemp -d)
trap 'rm -rf "$page"' EXIT
build/test/bin/moxpreview-page "$page/page" build/wasm/page
# Debian's Selenium is a module of Debian's own Python.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
"$python" tests/browser/editor_browser_test.py build/test/bin/moxpreview presets
"$python" tests/browser/artist_browser_test.py build/test/bin/moxpreview presets
"$python" tests/browser/object_browser_test.py build/test/bin/moxpreview presets
"$python" tests/browser/page_browser_test.py build/test/bin/moxpreview "$page/page" presets
