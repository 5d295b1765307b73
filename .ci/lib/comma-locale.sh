# Sourced by the stages whose tests or fuzz targets switch to a locale with a
# decimal comma: builds de_DE.UTF-8 where the machine has none. Without it they
# still run, switching between C and C.UTF-8 only.
comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    if ! [ -e /usr/share/i18n/locales/de_DE ]; then
        apt-get install -y -qq locales >/dev/null 2>&1 ||
            { apt-get update -qq && apt-get install -y -qq locales >/dev/null; } || return 1
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
comma_locale || echo "no de_DE.UTF-8 locale: locale switching is tested between C and C.UTF-8 only"
