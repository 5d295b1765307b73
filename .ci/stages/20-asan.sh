#!/bin/sh
# Every test under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included, no recovery): any report fails the run.
set -eu

# The locale stress tests switch to a locale with a decimal comma; build one
# where the machine has none (they still run, more weakly, without it).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if ! [ -e /usr/share/i18n/locales/de_DE ]; then
        apt-get install -y -qq locales >/dev/null 2>&1 ||
            { apt-get update -qq && apt-get install -y -qq locales >/dev/null; }
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

cmake --workflow --preset asan
