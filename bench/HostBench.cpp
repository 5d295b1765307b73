// The host-facing families: copying a notification, and a configuration
// lookup that climbs three catalogs.
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "configuration/QORMoxConfiguration.h"
#include "notifications/QORMoxNotifications.h"

namespace {

// A plain object for the notification to refer to.
class Target : public QORBaseUnknown {};

void NotificationClone(benchmark::State& state)
{
    Target target;
    const GUID iid = {0x0badcafe, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
    QORModelNotification* original = new (nullptr, nullptr, 0)
        QORMoxFloatShaderModifyNotification(QORString("Roughness"), &target, iid, 0.25, -4.5);
    for (auto _ : state) {
        QORModelNotification* copy = original->Clone();
        benchmark::DoNotOptimize(copy);
        copy->Release();
    }
    original->Release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NotificationClone);

// Leaf inherits from Middle, Middle from Base; only Base holds the key. The
// catalogs live in a folder of their own under the temporary folder, found
// through the host's search path variable.
class CatalogChain {
public:
    CatalogChain()
        : m_Folder(std::filesystem::temp_directory_path() /
                   ("qor_bench_catalogs_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_Folder);
        Write("BenchLeaf.rsc", "InheritsFrom = BenchMiddle\nLeafOnly = 1\n");
        Write("BenchMiddle.rsc", "InheritsFrom = BenchBase\nMiddleOnly = 2\n");
        Write("BenchBase.rsc", "Quality = 42\n");
        setenv("QOR_CATALOG_PATH", m_Folder.string().c_str(), 1);
    }
    ~CatalogChain() { std::filesystem::remove_all(m_Folder); }
    CatalogChain(const CatalogChain&) = delete;
    CatalogChain& operator=(const CatalogChain&) = delete;

private:
    void Write(const char* name, const char* text) { std::ofstream(m_Folder / name) << text; }

    std::filesystem::path m_Folder;
};

void HierarchicalLookup(benchmark::State& state)
{
    const CatalogChain chain;
    const QORString catalog("BenchLeaf"), key("Quality");
    int value = 0;
    // The first lookup loads the three catalogs; the loop times lookups in
    // loaded catalogs, as the application makes them.
    if (QORMoxConfiguration::GetHierarchicalValue(catalog, key, value) != 0 || value != 42) {
        state.SkipWithError("the catalog chain did not resolve");
        return;
    }
    for (auto _ : state) {
        const HRESULT status = QORMoxConfiguration::GetHierarchicalValue(catalog, key, value);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HierarchicalLookup);

} // namespace
