#!/bin/sh
# The README's test command: configure, build and run every test.
set -eu
sh tools/test.sh
