// Wine's stdlib.h with what the Universal CRT's declares beside it and
// libc++'s <locale> names; ucrtbase exports each.
#pragma once
#include_next <stdlib.h>

#ifndef MB_CUR_MAX
#define MB_CUR_MAX ___mb_cur_max_func() // the current locale's longest multibyte character
#endif
extern "C" {
double __cdecl _atof_l(const char* text, _locale_t locale);               // atof in a locale
float __cdecl _strtof_l(const char* text, char** end, _locale_t locale);  // strtof in a locale
double __cdecl _strtod_l(const char* text, char** end, _locale_t locale); // strtod in a locale
}
