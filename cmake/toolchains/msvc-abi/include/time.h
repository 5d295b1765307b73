// Wine's time.h: the timespec of the Universal CRT, which libc++'s threading
// support names and Wine declares only for its own builds.
#pragma once
#include_next <time.h>
#ifndef _TIMESPEC_DEFINED
#define _TIMESPEC_DEFINED
struct timespec {
    time_t tv_sec; // seconds
    long tv_nsec;  // nanoseconds, 0..999999999
};
#endif
