#include "host/testing/ServicesTesting.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "host/testing/HookTable.h"

namespace {

using qorhost::testing::ServiceCall;
using qorhost::testing::ServiceCallRecord;
using qorhost::testing::TraceMode;
using qorhost::testing::TraceSink;

constexpr int kCallKinds = static_cast<int>(ServiceCall::BuildMessage) + 1;

struct Services {
    std::mutex mutex; // every member but the sink's
    std::optional<std::string> catalogPath;
    bool logging = false;
    std::vector<ServiceCallRecord> log;
    // Per kind of call, the calls to let through before one throws; -1: none.
    int throwAfter[kCallKinds] = {-1, -1, -1, -1, -1, -1};

    // Taken while a record goes to the sink, so records reach it one at a time
    // and a sink is not replaced while it runs.
    std::mutex sinkMutex;
    TraceSink sink;
};

// Never destroyed: the host may write a record or read a catalog as late as
// the process's exit.
Services& TheServices()
{
    static Services* services = new Services;
    return *services;
}

// Raised by UnloadAllCatalogs: the host then drops every loaded catalog.
std::atomic<std::uint64_t> g_CatalogGeneration{0};
std::atomic<TraceMode> g_TraceMode{TraceMode::Environment};

} // namespace

namespace qorhost::testing::table {

void EnterServiceCall(ServiceCall call, const char* catalog, const char* key, const void* extra)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    if (services.logging) services.log.push_back({call, catalog, key, extra});
    int& countdown = services.throwAfter[static_cast<int>(call)];
    if (countdown >= 0 && countdown-- == 0)
        throw std::runtime_error("QORHost: injected failure of a catalog call");
}

bool CatalogPath(std::string& path)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    if (!services.catalogPath) return false;
    path = *services.catalogPath;
    return true;
}

std::uint64_t CatalogGeneration() { return g_CatalogGeneration.load(); }

TraceMode CurrentTraceMode() { return g_TraceMode.load(); }

bool TraceRecordTaken(const char* trace, const char* text)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.sinkMutex);
    if (!services.sink) return false;
    services.sink(trace, text);
    return true;
}

} // namespace qorhost::testing::table

namespace qorhost::testing {

void SetCatalogPath(const char* path)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    if (path != nullptr)
        services.catalogPath = path;
    else
        services.catalogPath.reset();
}

void UnloadAllCatalogs() { ++g_CatalogGeneration; }

void SetTraceMode(TraceMode mode) { g_TraceMode.store(mode); }

TraceSink SetTraceSink(TraceSink sink)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.sinkMutex);
    std::swap(services.sink, sink);
    return sink;
}

void LogServiceCalls(bool on)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    services.logging = on;
    if (on) services.log.clear();
}

std::vector<ServiceCallRecord> LoggedServiceCalls()
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    return services.log;
}

void ThrowOnServiceCall(ServiceCall call, int skip)
{
    Services& services = TheServices();
    std::lock_guard<std::mutex> lock(services.mutex);
    services.throwAfter[static_cast<int>(call)] = skip < 0 ? -1 : skip;
}

void ResetServices()
{
    SetCatalogPath(nullptr);
    UnloadAllCatalogs();
    LogServiceCalls(false);
    for (int call = 0; call < kCallKinds; ++call)
        ThrowOnServiceCall(static_cast<ServiceCall>(call), -1);
    SetTraceMode(TraceMode::Environment);
    SetTraceSink(nullptr);
}

} // namespace qorhost::testing
