// Wine's winnt.h defines an inline _InterlockedCompareExchange128, which is a
// compiler builtin under clang's Microsoft mode: its definition is renamed.
#pragma once
#define _InterlockedCompareExchange128 qor_wine_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
