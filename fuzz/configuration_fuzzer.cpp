// The configuration lookups and the chain reload over arbitrary small graphs
// of catalogs: parents that are missing, refused as names, the catalog itself
// or any other, so chains end, loop or run into nothing. Every call ends; a
// key reached before the chain comes back on itself is found with its value
// and the trace records of the walk; a chain that ends without it gives E_FAIL
// and leaves the output as it was; a reload reports whether every catalog of
// an open chain loaded both kinds.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzInput.h"
#include "configuration/QORMoxConfiguration.h"
#include "host/testing/ServicesTesting.h"

namespace {

constexpr int kMaxCatalogs = 5;
// K0 to K2 can be written; index kKeys names a key that no catalog holds.
constexpr int kKeys = 3;

std::string folder;

struct Catalog {
    bool resources = false;
    bool messages = false;
    std::string parent; // empty: no InheritsFrom entry
    std::string value[kKeys];
    // True when the entry is in the file, even with an empty value. It is kept apart from the text
    // because an empty resource value still counts as found.
    bool present[kKeys] = {};
    std::string message[kKeys];
    bool messagePresent[kKeys] = {};
};

std::string Name(int i) { return "C" + std::to_string(i); }

std::string PathOf(const std::string& name, const char* extension)
{
    return folder + "/" + name + extension;
}

void RemoveFiles()
{
    for (int i = 0; i <= kMaxCatalogs; ++i) {
        std::remove(PathOf(Name(i), ".rsc").c_str());
        std::remove(PathOf(Name(i), ".msg").c_str());
    }
}

void RemoveFolder()
{
    RemoveFiles();
    rmdir(folder.c_str());
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::vector<std::string> records;

// The outcome the lookup rules give for a walk from `start`.
struct Walk {
    bool found = false;
    bool loops = false; // came back to a catalog before finding the key
    std::string value;
    std::vector<std::string> records;
    std::vector<std::string> visited;
};

const Catalog* Find(const std::vector<Catalog>& catalogs, const std::string& name)
{
    for (std::size_t i = 0; i < catalogs.size(); ++i)
        if (Name(static_cast<int>(i)) == name) return &catalogs[i];
    return nullptr;
}

// Models the lookup by following parents from `name`. If C0 lacks K1 and its parent C1 has it, the
// records are "Value K1 not found, continuing in C1" and "Value K1 found in C1", and visited holds
// C0 and C1.
Walk Expect(const std::vector<Catalog>& catalogs, std::string name, int key, bool messages)
{
    Walk walk;
    const std::string k = "K" + std::to_string(key);
    std::set<std::string> seen;
    for (;;) {
        // insert reports a name already seen, which ends the walk. There are finitely many names,
        // so the loop terminates.
        if (!seen.insert(name).second) {
            walk.loops = true;
            return walk;
        }
        walk.visited.push_back(name);
        const Catalog* c = Find(catalogs, name);
        // The bound keeps key == kKeys away from the arrays. Such a key is never found, so the
        // walk runs to the end of the chain; the reload check passes it to collect every catalog
        // visited.
        if (c && key < kKeys) {
            // An empty message counts as absent and sends the walk on to the parent, while an
            // empty resource value is a hit.
            const bool has = messages
                                 ? c->messages && c->messagePresent[key] && !c->message[key].empty()
                                 : c->resources && c->present[key];
            if (has) {
                walk.found = true;
                walk.value = messages ? c->message[key] : c->value[key];
                walk.records.push_back("Value " + k + " found in " + name);
                return walk;
            }
        }
        // The parent entry lives in the .rsc file, so a catalog with only messages ends the chain
        // even for a message lookup.
        if (!c || !c->resources || c->parent.empty()) return walk;
        // Recorded before the parent is looked up, so a chain that runs into a missing catalog
        // still ends with this record.
        walk.records.push_back("Value " + k + " not found, continuing in " + c->parent);
        name = c->parent;
    }
}

// Digits only, no sign or blanks. Generated numbers reach at most 255 * 7 + 4 = 1789, so atoi
// cannot overflow on them.
bool IsNumber(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char name[] = "/tmp/qor-configuration-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    folder = name;
    std::atexit(RemoveFolder);
    qorhost::testing::SetCatalogPath(folder.c_str());
    qorhost::testing::SetTraceMode(qorhost::testing::TraceMode::AllOn);
    qorhost::testing::SetTraceSink([](const char* trace, const char* text) {
        if (std::string(trace) == "QORMoxConfiguration") records.push_back(text);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int count = 1 + in.Byte() % kMaxCatalogs;
    std::vector<Catalog> catalogs(static_cast<std::size_t>(count));
    // An earlier input may have written more catalogs or other kinds, and leftovers would turn up
    // where this input expects nothing.
    RemoveFiles();
    for (int i = 0; i < count; ++i) {
        Catalog& c = catalogs[static_cast<std::size_t>(i)];
        const std::uint8_t kinds = in.Byte();
        c.resources = (kinds & 1) == 0;
        c.messages = (kinds & 2) == 0;
        // 0: no parent; 1..6: C0..C5 (C5 never exists, and a catalog may name
        // itself); 7: a name the host refuses.
        const int parent = in.Byte() % 8;
        if (parent >= 1 && parent <= 6) c.parent = Name(parent - 1);
        if (parent == 7) c.parent = "../C0";
        std::string rsc, msg;
        if (!c.parent.empty()) rsc += "InheritsFrom = " + c.parent + "\n";
        for (int k = 0; k < kKeys; ++k) {
            const std::uint8_t v = in.Byte();
            // 0: absent; 1: empty; 2: not a number; otherwise a number.
            c.present[k] = v != 0;
            // Adding i marks the catalog: byte 3 gives 21 in C0 and 23 in C2. Since i stays below
            // 7, no two pairs of byte and catalog share a number.
            c.value[k] = v == 1 ? "" : v == 2 ? "text" + Name(i) : std::to_string(v * 7 + i);
            if (c.present[k]) rsc += "K" + std::to_string(k) + " = " + c.value[k] + "\n";
            const std::uint8_t m = in.Byte();
            c.messagePresent[k] = m != 0;
            c.message[k] = m == 1 ? "" : "message " + std::to_string(m) + " of " + Name(i);
            if (c.messagePresent[k]) msg += "K" + std::to_string(k) + " = " + c.message[k] + "\n";
        }
        if (c.resources) WriteFile(PathOf(Name(i), ".rsc"), rsc);
        if (c.messages) WriteFile(PathOf(Name(i), ".msg"), msg);
    }
    // The files have just changed, so catalogs loaded for an earlier input must not answer for
    // this one.
    qorhost::testing::UnloadAllCatalogs();

    // With count = 2, the values 0 and 1 start at C0 and C1, and 2 starts at the missing C5.
    const int start = in.Byte() % (count + 1);
    const int key = in.Byte() % (kKeys + 1);
    const std::uint8_t operation = in.Byte() % 4;
    const std::string startName = Name(start == count ? kMaxCatalogs : start);
    const QORString catalog(startName.c_str());
    const QORString keyText(("K" + std::to_string(key)).c_str());
    records.clear();

    if (operation == 3) {
        const HRESULT status = QORMoxConfiguration::HierarchicalReload(catalog);
        FUZZ_CHECK(status == S_OK || status == E_FAIL, "status %d", status);
        const Walk walk = Expect(catalogs, startName, kKeys, false);
        if (walk.loops) return 0;
        bool allLoad = true;
        for (const std::string& name : walk.visited) {
            const Catalog* c = Find(catalogs, name);
            allLoad = allLoad && c && c->resources && c->messages;
        }
        FUZZ_CHECK(status == (allLoad ? S_OK : E_FAIL), "reload from %s: %d", startName.c_str(),
                   status);
        return 0;
    }

    // Operation 0 reads a string, 1 an integer and 2 a message. This flag must match the overload
    // called below, since it picks the rule the model applies.
    const bool messages = operation == 2;
    const Walk walk = Expect(catalogs, startName, key, messages);
    HRESULT status;
    std::string got;
    const std::string untouched = "untouched";
    // Generated numbers are never negative, so finding -77 afterwards shows that nothing was
    // written.
    int number = -77;
    bool numberWanted = false;
    if (operation == 0) {
        QORString value(untouched.c_str());
        status = QORMoxConfiguration::GetHierarchicalValue(catalog, keyText, value);
        got = value.ConvertToChar();
    } else if (operation == 1) {
        status = QORMoxConfiguration::GetHierarchicalValue(catalog, keyText, number);
        numberWanted = true;
    } else {
        QORUnicodeString value(untouched.c_str());
        status = QORMoxConfiguration::GetHierarchicalValue(catalog, keyText, value, nullptr);
        got = value.ConvertToChar();
    }
    FUZZ_CHECK(status == S_OK || status == E_FAIL, "status %d", status);

    if (walk.found) {
        if (numberWanted) {
            // A key can be found and still not convert: an empty value or "textC0" must give
            // E_FAIL and keep -77, yet the trace must still say it was found.
            const bool converts = IsNumber(walk.value);
            FUZZ_CHECK(status == (converts ? S_OK : E_FAIL), "integer %s: %d", walk.value.c_str(),
                       status);
            if (converts)
                FUZZ_CHECK(number == std::atoi(walk.value.c_str()), "%d for %s", number,
                           walk.value.c_str());
            else
                FUZZ_CHECK(number == -77, "%d written for %s", number, walk.value.c_str());
        } else {
            FUZZ_CHECK(status == S_OK && got == walk.value, "status %d, \"%s\" for \"%s\"", status,
                       got.c_str(), walk.value.c_str());
        }
    } else {
        // After a loop either status is accepted, but a failing call must still leave its output
        // alone.
        if (!walk.loops) FUZZ_CHECK(status == E_FAIL, "status %d for a missing key", status);
        if (status < 0) {
            if (numberWanted)
                FUZZ_CHECK(number == -77, "%d written", number);
            else
                FUZZ_CHECK(got == untouched, "\"%s\" written", got.c_str());
        }
    }
    if (!walk.loops) {
        FUZZ_CHECK(records == walk.records, "%zu trace records, %zu expected", records.size(),
                   walk.records.size());
    }
    return 0;
}
