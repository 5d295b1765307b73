#!/bin/sh
# The concurrency tests (every stress test and the other tests that run threads
# at once) under ThreadSanitizer: any data race fails the run.
set -eu

. .ci/lib/comma-locale.sh

# ThreadSanitizer's shadow layout does not fit every address-space
# randomisation a kernel may use; without randomisation it always does.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom="setarch $(uname -m) -R"
fi
$norandom cmake --workflow --preset tsan
