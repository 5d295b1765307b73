#include "configuration/QORMoxConfiguration.h"

#include <string>

#include "host/QORCatalog.h"
#include "host/ZNVSysTrace.h"

namespace QORMoxConfiguration {
namespace {

constexpr const char* kTraceName = "QORMoxConfiguration";
constexpr const char* kFoundFormat = "Value %s found in %s";
constexpr const char* kContinuingFormat = "Value %s not found, continuing in %s";
// The records of a lookup or reload that a host call ended by throwing.
constexpr const char* kLookupFailedFormat = "Value %s not read from %s: a host call failed";
constexpr const char* kReloadFailedFormat = "Catalog %s not reloaded: %s";

// A trace handle for the life of one record; released also when Info throws.
class TraceHandle {
public:
    TraceHandle() { ZNVSysTraceCreate__(&trace_, kTraceName); }
    ~TraceHandle() { ZNVSysTraceDestroy__(&trace_); }
    TraceHandle(const TraceHandle&) = delete;
    TraceHandle& operator=(const TraceHandle&) = delete;
    ZNVSysTrace* Get() const { return trace_; }

private:
    ZNVSysTrace* trace_ = nullptr;
};

// One record with its two text arguments, in that order.
void WriteRecord(const char* format, const char* first, const char* second)
{
    const QORUnicodeString name(second);
    const QORUnicodeString keyText(first);
    const QORUnicodeString formatText(format);
    TraceHandle handle;
    if (handle.Get() != nullptr)
        handle.Get()->Info(formatText.ConvertToChar(), keyText.ConvertToChar(),
                           name.ConvertToChar());
}

void WriteRecord(const char* format, const QORString& key, const QORString& catalog)
{
    WriteRecord(format, key.ConvertToChar(), catalog.ConvertToChar());
}

// Runs `body`, the whole of one exported function. Nothing thrown by a host
// call (an allocation, a catalog call) leaves the library: the call fails
// with E_FAIL and the record `report` writes, once the strings and catalog
// objects of the call are destroyed.
template <class Body, class Report> HRESULT Guarded(Body body, Report report)
{
    try {
        return body();
    } catch (...) {
        try {
            report();
        } catch (...) {
            // Not even the record can be made: E_FAIL alone reports it.
        }
        return E_FAIL;
    }
}

// Whether `catalog` names a parent in its resource entry "InheritsFrom".
bool ReadParent(const QORString& catalog, QORString& parent)
{
    parent = QORString();
    return QORRscCatalog::BuildResource(catalog, "InheritsFrom", parent, nullptr, 0, QORString()) !=
           0;
}

// The catalogs a lookup or reload has entered. A chain that comes back to one
// of them would go round for ever, and one longer than MaxChainLength is no
// real chain: both end the walk with E_FAIL. The names are kept in one text,
// each closed by a NUL (which no name can hold): a std::vector of names would
// instantiate templates that the linker exports beside the library's own
// symbols.
class VisitedCatalogs {
public:
    bool Enter(const QORString& catalog)
    {
        if (count_ >= MaxChainLength) return false;
        std::string entry(1, '\0');
        entry += catalog.ConvertToChar();
        entry += '\0';
        if (names_.find(entry) != std::string::npos) return false;
        names_.append(entry, 1, std::string::npos);
        ++count_;
        return true;
    }

private:
    std::string names_ = std::string(1, '\0');
    int count_ = 0;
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

HRESULT LookUpResource(const QORString& catalog, const QORString& key, QORString& value)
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

HRESULT LookUpMessage(const QORString& catalog, const QORString& key, QORUnicodeString& value,
                      QORString* extra)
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

HRESULT ReloadChain(const QORString& catalog)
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

} // namespace

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key, QORString& value)
{
    return Guarded([&] { return LookUpResource(catalog, key, value); },
                   [&] { WriteRecord(kLookupFailedFormat, key, catalog); });
}

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key, int& value)
{
    return Guarded(
        [&] {
            QORString text;
            if (LookUpResource(catalog, key, text) < 0) return E_FAIL;
            const QORUnicodeString number(text.ConvertToChar());
            return number.ConvertToNum(&value, "%d") != 0 ? S_OK : E_FAIL;
        },
        [&] { WriteRecord(kLookupFailedFormat, key, catalog); });
}

HRESULT GetHierarchicalValue(const QORString& catalog, const QORString& key,
                             QORUnicodeString& value, QORString* extra)
{
    return Guarded([&] { return LookUpMessage(catalog, key, value, extra); },
                   [&] { WriteRecord(kLookupFailedFormat, key, catalog); });
}

HRESULT HierarchicalReload(const QORString& catalog)
{
    return Guarded(
        [&] { return ReloadChain(catalog); },
        [&] { WriteRecord(kReloadFailedFormat, catalog.ConvertToChar(), "a host call failed"); });
}

} // namespace QORMoxConfiguration
