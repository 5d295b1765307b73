/// \file
/// The host's trace facility: named traces, each on or off, writing one record
/// per Info call.
///
/// A trace is on when its name is listed in the environment variable ZNV_TRACE
/// (names separated by commas, semicolons or blanks; "all" turns every trace
/// on). Records go to standard error as one line "<trace name>: <text>", line
/// breaks written as `\n` and `\r`; every other C0 control character but tab,
/// DEL, and every byte that is not part of well-formed UTF-8 as `\xNN`; the C1
/// controls U+0080..U+009F (CSI, OSC, ...) as `\u00NN`. Nothing is thrown: a handle that cannot be
/// made is null, a record that cannot be written is not. The test-support host also lets a test
/// force traces on or off and install a sink of its own, which gets the text as it is
/// (host/testing/ServicesTesting.h).
#pragma once

#include "host/QORHostExport.h"

/// \def QORHOST_PRINTF_FORMAT(format_index, first_arg)
/// Lets GCC and clang check the arguments of a printf-like function.
#if defined(__GNUC__)
#define QORHOST_PRINTF_FORMAT(format_index, first_arg)                                             \
    __attribute__((format(printf, format_index, first_arg)))
#else
#define QORHOST_PRINTF_FORMAT(format_index, first_arg)
#endif

class ZNVSysTrace;

/// Leaves in `*handle` a new handle on the trace `name` when that trace is on,
/// else null. Whatever `*handle` held before is overwritten, not released. A
/// null `handle` does nothing; a null `name` is a trace that is off.
QORHOST_API void ZNVSysTraceCreate__(ZNVSysTrace** handle, const char* name);

/// Releases `*handle` and sets it to null; a null `handle` or `*handle` does
/// nothing.
QORHOST_API void ZNVSysTraceDestroy__(ZNVSysTrace** handle);

/// A handle on one trace that is on; made and released only by
/// ZNVSysTraceCreate__() and ZNVSysTraceDestroy__(). Records may be written from
/// any thread.
class QORHOST_API ZNVSysTrace {
public:
    /// The longest record in bytes; a longer one is cut at the last whole
    /// UTF-8 character that fits, never inside one.
    static constexpr int kMaxRecordBytes = 4095;

    /// Writes one record formatted like printf. Returns the byte length of the
    /// record written, or -1 (and writes nothing) for a null format or a
    /// formatting error.
    int Info(const char* format, ...) QORHOST_PRINTF_FORMAT(2, 3);

    ZNVSysTrace(const ZNVSysTrace&) = delete;
    ZNVSysTrace& operator=(const ZNVSysTrace&) = delete;

private:
#if defined(_WIN32) && defined(__GNUC__)
// MinGW g++ takes a friend declaration of a dllimport function for a plain
// redeclaration and warns; calls then go through the import library's thunk.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
    friend void ::ZNVSysTraceCreate__(ZNVSysTrace**, const char*);
    friend void ::ZNVSysTraceDestroy__(ZNVSysTrace**);
#if defined(_WIN32) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    explicit ZNVSysTrace(const char* name);
    ~ZNVSysTrace();

    char* m_Name;
};
