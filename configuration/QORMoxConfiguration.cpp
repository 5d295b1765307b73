#include "configuration/QORMoxConfiguration.h"

#include <functional>
#include <new>
#include <set>
#include <string>

#include "host/QORCatalog.h"
#include "host/ZNVSysTrace.h"

namespace QORMoxConfiguration {
namespace {

constexpr const char* kTraceName = "QORMoxConfiguration";
constexpr const char* kFoundFormat = "Value %s found in %s";
constexpr const char* kContinuingFormat = "Value %s not found, continuing in %s";

// A trace handle for the life of one record; released also when Info throws.
class TraceHandle {
public:
    TraceHandle() { ZNVSysTraceCreate__(&m_Trace, kTraceName); }
    ~TraceHandle() { ZNVSysTraceDestroy__(&m_Trace); }
    TraceHandle(const TraceHandle&) = delete;
    TraceHandle& operator=(const TraceHandle&) = delete;
    ZNVSysTrace* Get() const { return m_Trace; }

private:
    ZNVSysTrace* m_Trace = nullptr;
};

// One record with the key, then the catalog name, as its two arguments.
void WriteRecord(const char* format, const QORString& key, const QORString& catalog)
{
    const QORUnicodeString name(catalog.ConvertToChar());
    const QORUnicodeString keyText(key.ConvertToChar());
    const QORUnicodeString formatText(format);
    TraceHandle handle;
    if (handle.Get() != nullptr)
        handle.Get()->Info(formatText.ConvertToChar(), keyText.ConvertToChar(),
                           name.ConvertToChar());
}

// Whether `catalog` names a parent in its resource entry "InheritsFrom".
bool ReadParent(const QORString& catalog, QORString& parent)
{
    parent = QORString();
    return QORRscCatalog::BuildResource(catalog, "InheritsFrom", parent, nullptr, 0, QORString()) !=
           0;
}

// The catalogs a lookup or reload has entered. A chain that comes back to one
// of them would go round for ever, so the walk ends with E_FAIL at the first
// name met twice. A chain without a cycle is bounded by the catalogs the host
// has; the set grows with it, one copy of each name, and the walk loops where
// the chain recurses, so no length exhausts the stack. Only storage for a new
// name can fail here: the walk then ends with E_FAIL, as nothing of the
// library's own is thrown.
class VisitedCatalogs {
public:
    bool Enter(const QORString& catalog)
    {
        try {
            return m_Names.insert(catalog.ConvertToChar()).second;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    std::set<std::string, std::less<>> m_Names;
};

// Walks the chain from `catalog` until `lookUp(name, isFirst)` finds the key in
// the catalog `name`: a found record there, a continuation record for each
// parent entered. The lookups of every overload share this walk; it loops
// where the chain recurses, so that no chain can exhaust the stack.
template <class LookUp>
HRESULT WalkChain(const QORString& catalog, const QORString& key, LookUp lookUp)
{
    VisitedCatalogs visited;
    QORString name = catalog;
    for (bool isFirst = true;; isFirst = false) {
        if (!visited.Enter(name)) return E_FAIL;
        if (lookUp(name, isFirst)) {
            WriteRecord(kFoundFormat, key, name);
            return S_OK;
        }
        QORString parent;
        if (!ReadParent(name, parent)) return E_FAIL;
        WriteRecord(kContinuingFormat, key, parent);
        name = parent;
    }
}

// Unloads and reloads both kinds of the catalog `name`; the resources are
// reloaded even when the messages fail.
HRESULT ReloadCatalog(const QORString& name)
{
    QORMsgCatalog messages;
    QORMsgCatalog::UnloadMsgCatalog(name);
    const int messagesLoaded = messages.LoadMsgCatalog(name, nullptr, nullptr);
    QORRscCatalog resources;
    QORRscCatalog::UnloadRscCatalog(name);
    const int resourcesLoaded = resources.LoadRscCatalog(name, nullptr);
    return (messagesLoaded != 0 && resourcesLoaded != 0) ? S_OK : E_FAIL;
}

} // namespace

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key, QORString& value)
{
    QORString found;
    const HRESULT status = WalkChain(catalog, key, [&](const QORString& name, bool) {
        QORString result;
        if (QORRscCatalog::BuildResource(name, key, result, nullptr, 0, QORString()) == 0)
            return false;
        found = result;
        return true;
    });
    if (status >= 0) value = found;
    return status;
}

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key, int& value)
{
    QORString text;
    if (GetHierarchicalValue(catalog, key, text) < 0) return E_FAIL;
    const QORUnicodeString number(text.ConvertToChar());
    return number.ConvertToNum(&value, "%d") != 0 ? S_OK : E_FAIL;
}

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key,
                             QORUnicodeString& value, QORString* extra)
{
    QORUnicodeString found;
    const HRESULT status = WalkChain(catalog, key, [&](const QORString& name, bool isFirst) {
        const QORUnicodeString message = QORMsgCatalog::BuildMessage(
            name, key, nullptr, 0, QORUnicodeString(nullptr), isFirst ? extra : nullptr);
        // An empty message counts as a missing key.
        if (message.GetLengthInChar() < 1) return false;
        found = message;
        return true;
    });
    if (status >= 0) value = found;
    return status;
}

HRESULT HierarchicalReload(const QORString& catalog)
{
    VisitedCatalogs visited;
    HRESULT status = S_OK;
    QORString name = catalog;
    for (;;) {
        // A name met twice ends the walk: every distinct name is reloaded once.
        if (!visited.Enter(name)) return E_FAIL;
        // The parent is read before this catalog is unloaded, in its old state.
        QORString parent;
        const bool hasParent = ReadParent(name, parent);
        if (ReloadCatalog(name) < 0) status = E_FAIL;
        if (!hasParent) return status;
        name = parent;
    }
}

} // namespace QORMoxConfiguration
