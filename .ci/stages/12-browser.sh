#!/bin/sh
# The live editor in a real browser: headless Chromium driven by Selenium
# against `moxpreview serve` on 127.0.0.1 (tests/browser/editor_browser_test.py,
# the artist's tools in tests/browser/artist_browser_test.py and the 3D view
# in tests/browser/object_browser_test.py),
# with the moxpreview of the test build.
set -eu
cd "$(dirname "$0")/../.."

sh tools/install-packages.sh chromium chromium-driver python3-selenium

cmake --preset test >/dev/null
cmake --build --preset test --target moxpreview
# Debian's Selenium is a module of Debian's own Python.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
"$python" tests/browser/editor_browser_test.py build/test/bin/moxpreview presets
"$python" tests/browser/artist_browser_test.py build/test/bin/moxpreview presets
"$python" tests/browser/object_browser_test.py build/test/bin/moxpreview presets
