#include "host/QORCatalog.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostHooksInternal.h"
#include "host/QORCatalogInternal.h"
#include "host/QORStringInternal.h"
#include "host/ZNVSysTrace.h"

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
using qorhost::hooks::ServiceCall;

enum class Kind { Resource = 0, Message = 1 };

const char* Extension(Kind kind) { return kind == Kind::Resource ? ".rsc" : ".msg"; }

struct Registry {
    std::mutex mutex;
    std::map<std::string, CatalogEntries> loaded[2];
    // Per kind, the unloads so far: a catalog read while one ran is not kept,
    // so that the next load after an unload reads the file afresh.
    std::uint64_t unloads[2] = {0, 0};
    // The generation of the program's hooks (HostHooksInternal.h) that the
    // loaded catalogs belong to.
    std::uint64_t generation = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The loaded catalogs of `kind`, under the registry lock: first dropped, all
// of them, when the program's hooks ask for it.
std::map<std::string, CatalogEntries>& Loaded(Registry& registry, Kind kind)
{
    if (const qorhost::hooks::HostHooks* hooks = qorhost::hooks::Hooks()) {
        const std::uint64_t generation = hooks->catalogGeneration();
        if (generation != registry.generation) {
            registry.generation = generation;
            for (int each = 0; each < 2; ++each) {
                ++registry.unloads[each];
                registry.loaded[each].clear();
            }
        }
    }
    return registry.loaded[static_cast<int>(kind)];
}

// The catalog search path that the program's hooks set, if they set one.
std::optional<std::string> PathOverride()
{
    std::string path;
    const qorhost::hooks::HostHooks* hooks = qorhost::hooks::Hooks();
    if (hooks == nullptr || !hooks->catalogPath(path)) return std::nullopt;
    return path;
}

// The program's hooks see each call on entry, and may make it throw.
void EnterCall(ServiceCall call, const QORString& catalog, const char* key, const void* extra)
{
    if (const qorhost::hooks::HostHooks* hooks = qorhost::hooks::Hooks())
        hooks->enterServiceCall(call, catalog.ConvertToChar(), key, extra);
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
    std::uint64_t unloads;
    {
        // Only valid names are ever loaded, so a loaded one needs no check.
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto& loaded = Loaded(registry, kind);
        auto found = loaded.find(name);
        if (found != loaded.end()) {
            use(found->second);
            return true;
        }
        unloads = registry.unloads[static_cast<int>(kind)];
    }
    if (const char* why = WhyNotACatalogName(name)) {
        problems.Add([&] { return "catalog name \"" + name + "\" refused: " + why; });
        return false;
    }
    std::optional<CatalogEntries> entries = ReadCatalog(kind, name, PathOverride(), problems);
    if (!entries) return false;
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& loaded = Loaded(registry, kind);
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
            auto& loaded = Loaded(registry, kind);
            ++registry.unloads[static_cast<int>(kind)];
            return loaded.erase(name.ConvertToChar()) != 0;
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
