// The Microsoft <new.h> that libc++'s <new> includes in this ABI: the
// allocation types and operators of the Visual C++ runtime.
#pragma once
#include <vcruntime_new.h>
