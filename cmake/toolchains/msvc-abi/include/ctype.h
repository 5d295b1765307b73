// Wine's ctype.h with the locale forms of the Universal CRT that libc++'s
// <locale> names; ucrtbase exports each.
#pragma once
#include_next <ctype.h>

extern "C" {
int __cdecl _islower_l(int c, _locale_t locale); // islower in a locale
int __cdecl _isupper_l(int c, _locale_t locale); // isupper in a locale
}
