#include "host/QORCatalog.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/QORCatalogInternal.h"
#include "host/QORStringInternal.h"
#include "host/ZNVSysTrace.h"
#include "host/testing/ServicesTesting.h"

namespace qorhost {

CatalogDiagnostics::~CatalogDiagnostics() { ZNVSysTraceDestroy__(&m_Trace); }

bool CatalogDiagnostics::IsOn()
{
    if (!m_Asked) {
        m_Asked = true;
        ZNVSysTraceCreate__(&m_Trace, "QORHostCatalog");
    }
    return m_Trace != nullptr;
}

void CatalogDiagnostics::Write()
{
    if (m_Trace != nullptr)
        for (const std::string& text : m_Texts)
            m_Trace->Info("%s", text.c_str());
    m_Texts.clear();
}

} // namespace qorhost

namespace {

using qorhost::CatalogDiagnostics;
using qorhost::CatalogEntries;
using qorhost::testing::ServiceCall;
using qorhost::testing::ServiceCallRecord;

constexpr int kCallKinds = static_cast<int>(ServiceCall::BuildMessage) + 1;

enum class Kind { Resource = 0, Message = 1 };

const char* Extension(Kind kind) { return kind == Kind::Resource ? ".rsc" : ".msg"; }

struct Registry {
    std::mutex mutex;
    std::map<std::string, CatalogEntries> loaded[2];
    // Per kind, the unloads so far: a catalog read while one ran is not kept,
    // so that the next load after an unload reads the file afresh.
    std::uint64_t unloads[2] = {0, 0};
    std::optional<std::string> pathOverride;
    bool logging = false;
    std::vector<ServiceCallRecord> log;
    // Per kind of call, the calls to let through before one throws; -1: none.
    int throwAfter[kCallKinds] = {-1, -1, -1, -1, -1, -1};
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Logs the call when the log is on, and throws when a test armed it to.
void EnterCall(ServiceCall call, const QORString& catalog, const char* key, const void* extra)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.logging) registry.log.push_back({call, catalog.ConvertToChar(), key, extra});
    int& countdown = registry.throwAfter[static_cast<int>(call)];
    if (countdown >= 0 && countdown-- == 0)
        throw std::runtime_error("QORHost: injected failure of a catalog call");
}

// A name is a name, not a path: nothing that could leave the search folders or
// name a drive or stream on Windows. A QORString ends at its first NUL, so a
// NUL cannot reach the file name either. Names are UTF-8, as file names are
// on every platform the host runs on.
const char* WhyNotACatalogName(const std::string& name)
{
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos ||
        name.find("..") != std::string::npos)
        return "a name, not a path";
    if (!qorhost::IsValidUtf8(name.data(), name.size())) return "not valid UTF-8";
    return nullptr;
}

// Reads the catalog `name` from the first search folder that holds its file
// as a regular file. No lock is held: a slow or stuck file system stops this
// call only.
std::optional<CatalogEntries> ReadCatalog(Kind kind, const std::string& name,
                                          const std::optional<std::string>& pathOverride,
                                          CatalogDiagnostics& problems)
{
    std::filesystem::path fileName;
    qorhost::PathFromUtf8(name + Extension(kind), fileName); // a valid UTF-8 name converts
    for (const std::filesystem::path& folder : qorhost::SearchFolders(pathOverride, problems)) {
        const std::filesystem::path file = folder / fileName;
        std::string text;
        const char* why = nullptr;
        switch (qorhost::ReadCatalogFile(file, text, why)) {
        case qorhost::FileRead::Read:
            return qorhost::ParseCatalog(std::move(text), qorhost::PathText(file), problems);
        case qorhost::FileRead::Failed:
            problems.Add([&] { return qorhost::PathText(file) + " " + why; });
            return std::nullopt;
        case qorhost::FileRead::NotRegular:
            if (why != nullptr)
                problems.Add([&] { return qorhost::PathText(file) + " " + why + "; skipped"; });
            break;
        }
    }
    problems.Add(
        [&] { return "catalog " + name + Extension(kind) + " not found in the search path"; });
    return std::nullopt;
}

// Calls `use` with the loaded catalog `name`, loading it first if need be;
// false, without calling it, when the catalog cannot be loaded. `use` runs
// under the registry lock; the file is read without it.
template <class Use>
bool WithCatalog(Kind kind, const std::string& name, CatalogDiagnostics& problems, Use use)
{
    Registry& registry = TheRegistry();
    auto& loaded = registry.loaded[static_cast<int>(kind)];
    std::optional<std::string> pathOverride;
    std::uint64_t unloads;
    {
        // Only valid names are ever loaded, so a loaded one needs no check.
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = loaded.find(name);
        if (found != loaded.end()) {
            use(found->second);
            return true;
        }
        pathOverride = registry.pathOverride;
        unloads = registry.unloads[static_cast<int>(kind)];
    }
    if (const char* why = WhyNotACatalogName(name)) {
        problems.Add([&] { return "catalog name \"" + name + "\" refused: " + why; });
        return false;
    }
    std::optional<CatalogEntries> entries = ReadCatalog(kind, name, pathOverride, problems);
    if (!entries) return false;
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = loaded.find(name);
    if (found != loaded.end()) {
        use(found->second); // another call loaded it meanwhile
    } else if (registry.unloads[static_cast<int>(kind)] != unloads) {
        use(*entries); // an unload ran meanwhile and comes after this call
    } else {
        use(loaded.emplace(name, std::move(*entries)).first->second);
    }
    return true;
}

// Runs the body of a catalog call. Whatever it throws (an allocation, the
// file system) fails the call with a record instead of leaving the host; an
// injected failure (EnterCall) is thrown before the body, on purpose.
template <class Body, class Failed>
auto Guarded(const char* call, const QORString& catalog, Body body, Failed failed)
{
    try {
        CatalogDiagnostics problems;
        auto result = body(problems);
        problems.Write();
        return result;
    } catch (...) {
        try {
            CatalogDiagnostics problems;
            problems.Add([&] {
                return std::string(call) + " of catalog \"" + catalog.ConvertToChar() + "\" failed";
            });
            problems.Write();
        } catch (...) {
            // No record can be written either: the result alone reports it.
        }
        return failed();
    }
}

bool Load(Kind kind, const QORString& name, const char* call)
{
    return Guarded(
        call, name,
        [&](CatalogDiagnostics& problems) {
            return WithCatalog(kind, name.ConvertToChar(), problems, [](const CatalogEntries&) {});
        },
        [] { return false; });
}

bool Unload(Kind kind, const QORString& name, const char* call)
{
    return Guarded(
        call, name,
        [&](CatalogDiagnostics&) {
            Registry& registry = TheRegistry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            ++registry.unloads[static_cast<int>(kind)];
            return registry.loaded[static_cast<int>(kind)].erase(name.ConvertToChar()) != 0;
        },
        [] { return false; });
}

// The value of `key` in the catalog `catalog`, loading it first if need be.
std::optional<std::string> Lookup(Kind kind, const QORString& catalog, const QORString& key,
                                  const char* call)
{
    return Guarded(
        call, catalog,
        [&](CatalogDiagnostics& problems) {
            std::optional<std::string> value;
            WithCatalog(kind, catalog.ConvertToChar(), problems,
                        [&](const CatalogEntries& entries) {
                            if (const char* found = entries.Find(key.ConvertToChar()))
                                value = found;
                        });
            return value;
        },
        [] { return std::optional<std::string>(); });
}

} // namespace

QORRscCatalog::QORRscCatalog() = default;
QORRscCatalog::~QORRscCatalog() = default;

int QORRscCatalog::LoadRscCatalog(const QORString& name, const char*)
{
    EnterCall(ServiceCall::LoadRscCatalog, name, "", nullptr);
    return Load(Kind::Resource, name, "LoadRscCatalog") ? 1 : 0;
}

int QORRscCatalog::UnloadRscCatalog(const QORString& name)
{
    EnterCall(ServiceCall::UnloadRscCatalog, name, "", nullptr);
    return Unload(Kind::Resource, name, "UnloadRscCatalog") ? 1 : 0;
}

int QORRscCatalog::BuildResource(const QORString& catalog, const QORString& key, QORString& result,
                                 QORString*, int, const QORString& defaultValue)
{
    EnterCall(ServiceCall::BuildResource, catalog, key.ConvertToChar(), nullptr);
    const std::optional<std::string> value = Lookup(Kind::Resource, catalog, key, "BuildResource");
    // Only copying a string can throw here, std::bad_alloc, as the string
    // classes do.
    result = value ? QORString(value->c_str()) : defaultValue;
    return value ? 1 : 0;
}

QORMsgCatalog::QORMsgCatalog() = default;
QORMsgCatalog::~QORMsgCatalog() = default;

int QORMsgCatalog::LoadMsgCatalog(const QORString& name, const char*, QORString*)
{
    EnterCall(ServiceCall::LoadMsgCatalog, name, "", nullptr);
    return Load(Kind::Message, name, "LoadMsgCatalog") ? 1 : 0;
}

int QORMsgCatalog::UnloadMsgCatalog(const QORString& name)
{
    EnterCall(ServiceCall::UnloadMsgCatalog, name, "", nullptr);
    return Unload(Kind::Message, name, "UnloadMsgCatalog") ? 1 : 0;
}

const QORUnicodeString QORMsgCatalog::BuildMessage(const QORString& catalog, const QORString& key,
                                                   QORUnicodeString*, int,
                                                   const QORUnicodeString& defaultMessage,
                                                   QORString* extra)
{
    EnterCall(ServiceCall::BuildMessage, catalog, key.ConvertToChar(), extra);
    const std::optional<std::string> value = Lookup(Kind::Message, catalog, key, "BuildMessage");
    return value ? QORUnicodeString(value->c_str()) : defaultMessage;
}

// The test hooks, built into the test-support host only (QORHOST_TEST_HOOKS).
#if defined(QORHOST_TEST_HOOKS)
namespace qorhost::testing {

void SetCatalogPath(const char* path)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (path != nullptr)
        registry.pathOverride = path;
    else
        registry.pathOverride.reset();
}

void UnloadAllCatalogs()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (int kind = 0; kind < 2; ++kind) {
        ++registry.unloads[kind];
        registry.loaded[kind].clear();
    }
}

void LogServiceCalls(bool on)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.logging = on;
    if (on) registry.log.clear();
}

std::vector<ServiceCallRecord> LoggedServiceCalls()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.log;
}

void ThrowOnServiceCall(ServiceCall call, int skip)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.throwAfter[static_cast<int>(call)] = skip < 0 ? -1 : skip;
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
#endif
