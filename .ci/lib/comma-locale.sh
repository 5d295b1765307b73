# Sourced by the stages whose tests or fuzz targets switch to a locale with a
# decimal comma: builds de_DE.UTF-8 where the machine has none (its source
# comes with the package locales of tools/packages.txt). Without it they
# still run, switching between C and C.UTF-8 only.
comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    sh tools/install-packages.sh || return 1
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
comma_locale || echo "no de_DE.UTF-8 locale: locale switching is tested between C and C.UTF-8 only"
