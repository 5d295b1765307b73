#include "host/ZNVSysTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostHooksInternal.h"
#include "host/QORStringInternal.h"

namespace {

using qorhost::hooks::TraceMode;

// One record at a time, whether to standard error or to the program's hooks.
std::mutex& TraceLock()
{
    static std::mutex lock;
    return lock;
}

bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

// Whether `name` or "all" is one of the names listed in `list`.
bool ListNames(const char* list, const char* name)
{
    const std::size_t nameLength = std::strlen(name);
    for (const char* p = list; *p != '\0';) {
        while (IsSeparator(*p))
            ++p;
        const char* end = p;
        while (*end != '\0' && !IsSeparator(*end))
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        if ((length == nameLength && std::strncmp(p, name, length) == 0) ||
            (length == 3 && std::strncmp(p, "all", 3) == 0))
            return true;
        p = end;
    }
    return false;
}

bool IsTraceOn(const char* name)
{
    const qorhost::hooks::HostHooks* hooks = qorhost::hooks::Hooks();
    const TraceMode mode = hooks != nullptr ? hooks->traceMode() : TraceMode::Environment;
    if (mode != TraceMode::Environment) return mode == TraceMode::AllOn;
    const char* list = std::getenv("ZNV_TRACE");
    return list != nullptr && ListNames(list, name);
}

// Writes one record to standard error as one line that cannot steer a
// terminal: line breaks are written as \n and \r; every other C0 control
// character but tab, DEL, and every byte that is not part of well-formed
// UTF-8 as \xNN; the C1 controls U+0080..U+009F (CSI, OSC, ...) as \u00NN.
void WriteToStandardError(const char* trace, const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string line = trace;
    line += ": ";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = bytes[i];
        const std::size_t length = qorhost::Utf8SequenceLength(bytes + i, text.size() - i);
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7f) {
            line += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        } else if (byte == 0xC2 && bytes[i + 1] <= 0x9F) {
            // U+0080..U+009F: the two bytes C2 80..C2 9F.
            line += {'\\', 'u', '0', '0', digits[bytes[i + 1] >> 4], digits[bytes[i + 1] & 15]};
        } else {
            line.append(text, i, length);
        }
        i += length == 0 ? 1 : length;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Emit(const char* trace, const std::string& text)
{
    std::lock_guard<std::mutex> lock(TraceLock());
    const qorhost::hooks::HostHooks* hooks = qorhost::hooks::Hooks();
    if (hooks == nullptr || !hooks->traceRecord(trace, text.c_str()))
        WriteToStandardError(trace, text);
}

// The printf formatting of `format`, or false on a formatting error.
bool Format(std::string& text, const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size < 0) return false;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    if (std::vsnprintf(buffer.data(), buffer.size(), format, args) < 0) return false;
    text.assign(buffer.data(), static_cast<std::size_t>(size));
    return true;
}

} // namespace

ZNVSysTrace::ZNVSysTrace(const char* name) : m_Name(qorhost::DuplicateText(name)) {}

ZNVSysTrace::~ZNVSysTrace() { delete[] m_Name; }

int ZNVSysTrace::Info(const char* format, ...)
{
    if (format == nullptr) return -1;
    // Nothing is thrown out of the host: a record that cannot be formatted
    // or written for want of memory (or a hook that throws) is not
    // written.
    std::string text;
    bool formatted = false;
    va_list args;
    va_start(args, format);
    try {
        formatted = Format(text, format, args);
    } catch (...) {
    }
    va_end(args);
    if (!formatted) return -1;
    try {
        text.resize(qorhost::Utf8CutAtOrBefore(text.data(), text.size(),
                                               static_cast<std::size_t>(kMaxRecordBytes)));
        Emit(m_Name, text);
    } catch (...) {
        return -1;
    }
    return static_cast<int>(text.size());
}

void ZNVSysTraceCreate__(ZNVSysTrace** handle, const char* name)
{
    if (handle == nullptr) return;
    // A handle that cannot be made for want of memory leaves the trace off.
    try {
        *handle = (name != nullptr && IsTraceOn(name)) ? new ZNVSysTrace(name) : nullptr;
    } catch (...) {
        *handle = nullptr;
    }
}

void ZNVSysTraceDestroy__(ZNVSysTrace** handle)
{
    if (handle == nullptr) return;
    delete *handle;
    *handle = nullptr;
}
