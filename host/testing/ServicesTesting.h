/// \file
/// Test hooks of the host strings, catalogs and trace: set the catalog search
/// path, force traces on or off, capture trace records, log catalog calls and
/// make a chosen catalog call throw.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/HostHooksInternal.h"

namespace qorhost::testing {

/// Sets the catalog search path, in the form of QOR_CATALOG_PATH; it takes
/// precedence over the variable until a null path returns to it. Catalogs
/// already loaded stay loaded.
void SetCatalogPath(const char* path);

/// Drops every loaded resource and message catalog: the host drops them on
/// its next catalog call, before anything else.
void UnloadAllCatalogs();

/// Where trace on/off comes from: ZNV_TRACE, or all on, or all off.
using TraceMode = qorhost::hooks::TraceMode;
/// Whether traces follow ZNV_TRACE (the default) or are all on or all off.
void SetTraceMode(TraceMode mode);

/// Receives each trace record instead of standard error: the trace name and the
/// record text. It runs under the trace lock, one record at a time, and must
/// not write trace records itself.
using TraceSink = std::function<void(const char* trace, const char* text)>;
/// Installs `sink` (an empty one returns to standard error) and returns the
/// sink it replaces.
TraceSink SetTraceSink(TraceSink sink);

/// The catalog calls, in a fixed order; BuildMessage stays last.
using ServiceCall = qorhost::hooks::ServiceCall;

/// One catalog call: the catalog name, the key (empty for loads and unloads)
/// and the last argument of BuildMessage (null for the others).
struct ServiceCallRecord {
    ServiceCall call;    ///< which call
    std::string catalog; ///< the catalog name
    std::string key;     ///< the key; empty for loads and unloads
    const void* extra;   ///< the last argument of BuildMessage; null for the others
};

/// Starts or stops logging catalog calls; starting clears the log.
void LogServiceCalls(bool on);
/// The calls logged since logging started.
std::vector<ServiceCallRecord> LoggedServiceCalls();

/// Makes a call of kind `call` throw std::runtime_error after `skip` more calls
/// of that kind have run normally; the throw happens once, on entry, before
/// the call has any effect. A negative `skip` disarms it.
void ThrowOnServiceCall(ServiceCall call, int skip);

/// Back to the start state: path and traces from the environment, records to
/// standard error, no log, nothing armed to throw, no catalog loaded.
void ResetServices();

/// Sets the catalog path for its lifetime.
class ScopedCatalogPath {
public:
    /// Sets the path `path` until destroyed, then returns to QOR_CATALOG_PATH.
    explicit ScopedCatalogPath(const std::string& path) { SetCatalogPath(path.c_str()); }
    ~ScopedCatalogPath() { SetCatalogPath(nullptr); }
    ScopedCatalogPath(const ScopedCatalogPath&) = delete;
    ScopedCatalogPath& operator=(const ScopedCatalogPath&) = delete;
};

/// Forces a trace mode for its lifetime.
class ScopedTraceMode {
public:
    /// Forces `mode` until destroyed, then returns to TraceMode::Environment.
    explicit ScopedTraceMode(TraceMode mode) { SetTraceMode(mode); }
    ~ScopedTraceMode() { SetTraceMode(TraceMode::Environment); }
    ScopedTraceMode(const ScopedTraceMode&) = delete;
    ScopedTraceMode& operator=(const ScopedTraceMode&) = delete;
};

/// One trace record.
struct TraceRecord {
    std::string trace; ///< the trace name
    std::string text;  ///< the record text
};

/// Collects trace records for its lifetime, then restores the previous sink.
class TraceCapture {
public:
    TraceCapture()
    {
        m_Previous = SetTraceSink([this](const char* trace, const char* text) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Records.push_back({trace, text});
        });
    }
    ~TraceCapture() { SetTraceSink(std::move(m_Previous)); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    /// The records of the trace `trace`, or of every trace when it is empty.
    std::vector<TraceRecord> Records(const std::string& trace = std::string()) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<TraceRecord> chosen;
        for (const TraceRecord& record : m_Records)
            if (trace.empty() || record.trace == trace) chosen.push_back(record);
        return chosen;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<TraceRecord> m_Records;
    TraceSink m_Previous;
};

/// Logs catalog calls for its lifetime. There is one log in the process, so
/// one of these at a time.
class ServiceCallLog {
public:
    ServiceCallLog() { LogServiceCalls(true); }
    ~ServiceCallLog() { LogServiceCalls(false); }
    ServiceCallLog(const ServiceCallLog&) = delete;
    ServiceCallLog& operator=(const ServiceCallLog&) = delete;

    /// Forgets the calls logged so far.
    void Restart() { LogServiceCalls(true); }
    /// The calls logged so far.
    std::vector<ServiceCallRecord> Calls() const { return LoggedServiceCalls(); }
};

} // namespace qorhost::testing
