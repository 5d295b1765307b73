// The pieces of libc++ that Libcxx.cpp and Thread.cpp compile follow the
// internals of libc++ 14 (Debian's libc++-14-dev): the extern templates it
// declares, the __libcpp_tls_* and __libcpp_thread_* seams, std::thread's
// members. Another libc++ may change any of them without a compile error
// here, so it stops the build until they are checked against it.
#pragma once

#include <version>

static_assert(_LIBCPP_VERSION >= 14000 && _LIBCPP_VERSION < 15000,
              "the Microsoft-ABI runtime pieces were written against libc++ 14: check Libcxx.cpp "
              "and Thread.cpp against this libc++, then widen this range");
