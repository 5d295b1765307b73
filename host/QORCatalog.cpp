#include "host/QORCatalog.h"

#include <cstddef>
#include <cstdlib>
#if defined(_MSC_VER)
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <filesystem>
#include <fstream>
#endif
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/QORCatalogInternal.h"
#include "host/ZNVSysTrace.h"
#include "host/testing/ServicesTesting.h"

namespace {

using qorhost::CatalogEntries;
using qorhost::testing::ServiceCall;
using qorhost::testing::ServiceCallRecord;

// The host's own diagnostics (refused names, missing files, skipped lines).
constexpr const char* kCatalogTrace = "QORHostCatalog";
// A catalog file larger than this is not read: no real catalog comes near it.
constexpr std::size_t kMaxCatalogBytes = 16u * 1024u * 1024u;
constexpr int kCallKinds = static_cast<int>(ServiceCall::BuildMessage) + 1;

enum class Kind { Resource = 0, Message = 1 };

const char* Extension(Kind kind) { return kind == Kind::Resource ? ".rsc" : ".msg"; }

struct Registry {
    std::mutex mutex;
    std::map<std::string, CatalogEntries> loaded[2];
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

void Trace(const std::vector<std::string>& records)
{
    if (records.empty()) return;
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceCreate__(&trace, kCatalogTrace);
    if (trace != nullptr)
        for (const std::string& record : records)
            trace->Info("%s", record.c_str());
    ZNVSysTraceDestroy__(&trace);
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
// NUL cannot reach the file name either.
bool IsCatalogName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

#if defined(_WIN32)
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

// The folders of the search path; empty entries are skipped, so an unset or
// empty path finds no catalog rather than searching the working directory.
std::vector<std::string> SearchFolders(const std::optional<std::string>& pathOverride)
{
    std::string path;
    if (pathOverride)
        path = *pathOverride;
    else if (const char* variable = std::getenv("QOR_CATALOG_PATH"))
        path = variable;
    std::vector<std::string> folders;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(kPathListSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

#if defined(_MSC_VER)
// The Microsoft-ABI build has libc++'s headers only, without its compiled
// file streams and filesystem: files are found and read through the C
// runtime, by their UTF-8 names widened to the system's UTF-16.
using CatalogPath = std::string;

CatalogPath Join(const std::string& folder, const std::string& file)
{
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + file : folder + '\\' + file;
}

std::wstring Wide(const CatalogPath& path)
{
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
    return wide;
}

bool IsRegularFile(const CatalogPath& path)
{
    struct _stat64 status;
    return _wstat64(Wide(path).c_str(), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

const std::string& Utf8(const CatalogPath& path) { return path; }

// Reads a whole file of at most kMaxCatalogBytes bytes, in blocks, so that a
// file that grows while it is read is still bounded.
bool ReadFile(const CatalogPath& file, std::string& text, std::string& why)
{
    FILE* in = _wfopen(Wide(file).c_str(), L"rb");
    if (in == nullptr) {
        why = "cannot be opened";
        return false;
    }
    char block[16384];
    std::size_t count;
    while ((count = fread(block, 1, sizeof block, in)) > 0) {
        text.append(block, count);
        if (text.size() > kMaxCatalogBytes) {
            fclose(in);
            why = "is larger than 16 MiB";
            return false;
        }
    }
    const bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) {
        why = "cannot be read";
        return false;
    }
    return true;
}
#else
using CatalogPath = std::filesystem::path;

CatalogPath Join(const std::string& folder, const std::string& file)
{
    return std::filesystem::u8path(folder) / std::filesystem::u8path(file);
}

// Only regular files: a folder or a device of that name is no catalog, and a
// pipe would block the reader.
bool IsRegularFile(const CatalogPath& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string Utf8(const CatalogPath& path) { return path.u8string(); }

// Reads a whole file of at most kMaxCatalogBytes bytes, in blocks, so that a
// file that grows while it is read is still bounded.
bool ReadFile(const CatalogPath& file, std::string& text, std::string& why)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    char block[16384];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxCatalogBytes) {
            why = "is larger than 16 MiB";
            return false;
        }
    }
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

#endif

// Reads the catalog `name` from the first search folder that holds its file.
std::optional<CatalogEntries> ReadCatalog(Kind kind, const std::string& name,
                                          const std::vector<std::string>& folders,
                                          std::vector<std::string>& problems)
{
    for (const std::string& folder : folders) {
        const CatalogPath file = Join(folder, name + Extension(kind));
        if (!IsRegularFile(file)) continue;
        std::string text, why;
        if (!ReadFile(file, text, why)) {
            problems.push_back(Utf8(file) + " " + why);
            return std::nullopt;
        }
        return qorhost::ParseCatalog(text, Utf8(file), problems);
    }
    problems.push_back("catalog " + name + Extension(kind) + " not found in the search path");
    return std::nullopt;
}

// The loaded catalog `name`, loading it first if need be; null when it cannot
// be loaded. The caller holds the registry lock.
const CatalogEntries* LoadLocked(Registry& registry, Kind kind, const std::string& name,
                                 std::vector<std::string>& problems)
{
    if (!IsCatalogName(name)) {
        problems.push_back("catalog name \"" + name + "\" refused: a name, not a path");
        return nullptr;
    }
    auto& loaded = registry.loaded[static_cast<int>(kind)];
    auto found = loaded.find(name);
    if (found != loaded.end()) return &found->second;
    std::optional<CatalogEntries> entries =
        ReadCatalog(kind, name, SearchFolders(registry.pathOverride), problems);
    if (!entries) return nullptr;
    return &loaded.emplace(name, std::move(*entries)).first->second;
}

bool Load(Kind kind, const QORString& name)
{
    std::vector<std::string> problems;
    bool loaded;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        loaded = LoadLocked(registry, kind, name.ConvertToChar(), problems) != nullptr;
    }
    Trace(problems);
    return loaded;
}

bool Unload(Kind kind, const QORString& name)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.loaded[static_cast<int>(kind)].erase(name.ConvertToChar()) != 0;
}

// The value of `key` in the catalog `catalog`, loading it first if need be.
std::optional<std::string> Lookup(Kind kind, const QORString& catalog, const QORString& key)
{
    std::vector<std::string> problems;
    std::optional<std::string> value;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (const CatalogEntries* entries =
                LoadLocked(registry, kind, catalog.ConvertToChar(), problems)) {
            auto found = entries->find(key.ConvertToChar());
            if (found != entries->end()) value = found->second;
        }
    }
    Trace(problems);
    return value;
}

} // namespace

QORRscCatalog::QORRscCatalog() = default;
QORRscCatalog::~QORRscCatalog() = default;

int QORRscCatalog::LoadRscCatalog(const QORString& name, const char*)
{
    EnterCall(ServiceCall::LoadRscCatalog, name, "", nullptr);
    return Load(Kind::Resource, name) ? 1 : 0;
}

int QORRscCatalog::UnloadRscCatalog(const QORString& name)
{
    EnterCall(ServiceCall::UnloadRscCatalog, name, "", nullptr);
    return Unload(Kind::Resource, name) ? 1 : 0;
}

int QORRscCatalog::BuildResource(const QORString& catalog, const QORString& key, QORString& result,
                                 QORString*, int, const QORString& defaultValue)
{
    EnterCall(ServiceCall::BuildResource, catalog, key.ConvertToChar(), nullptr);
    const std::optional<std::string> value = Lookup(Kind::Resource, catalog, key);
    result = value ? QORString(value->c_str()) : defaultValue;
    return value ? 1 : 0;
}

QORMsgCatalog::QORMsgCatalog() = default;
QORMsgCatalog::~QORMsgCatalog() = default;

int QORMsgCatalog::LoadMsgCatalog(const QORString& name, const char*, QORString*)
{
    EnterCall(ServiceCall::LoadMsgCatalog, name, "", nullptr);
    return Load(Kind::Message, name) ? 1 : 0;
}

int QORMsgCatalog::UnloadMsgCatalog(const QORString& name)
{
    EnterCall(ServiceCall::UnloadMsgCatalog, name, "", nullptr);
    return Unload(Kind::Message, name) ? 1 : 0;
}

const QORUnicodeString QORMsgCatalog::BuildMessage(const QORString& catalog, const QORString& key,
                                                   QORUnicodeString*, int,
                                                   const QORUnicodeString& defaultMessage,
                                                   QORString* extra)
{
    EnterCall(ServiceCall::BuildMessage, catalog, key.ConvertToChar(), extra);
    const std::optional<std::string> value = Lookup(Kind::Message, catalog, key);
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
    for (auto& loaded : registry.loaded)
        loaded.clear();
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
