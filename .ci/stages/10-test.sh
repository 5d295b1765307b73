#!/bin/sh
# The README's test command: configure, build and run every test.
set -eu
cmake --workflow --preset test
