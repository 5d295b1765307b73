#!/bin/sh
# The concurrency stress tests under ThreadSanitizer: any data race fails the run.
set -eu

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if ! [ -e /usr/share/i18n/locales/de_DE ]; then
        apt-get install -y -qq locales >/dev/null 2>&1 ||
            { apt-get update -qq && apt-get install -y -qq locales >/dev/null; }
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# ThreadSanitizer's shadow layout does not fit every address-space
# randomisation a kernel may use; without randomisation it always does.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom="setarch $(uname -m) -R"
fi
$norandom cmake --workflow --preset tsan
