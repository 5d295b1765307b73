#!/bin/sh
# Every test under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included, no recovery): any report fails the run.
set -eu

. .ci/lib/comma-locale.sh

cmake --workflow --preset asan
