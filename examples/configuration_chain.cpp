// Reads settings through a chain of catalogs: catalogs/RenderingDraft.rsc
// inherits from catalogs/RenderingBase.rsc ("InheritsFrom = RenderingBase"),
// so a key missing from the draft settings is taken from the base ones. The
// host finds catalogs in the folders of QOR_CATALOG_PATH; set ZNV_TRACE to
// QORMoxConfiguration to see each step of the lookup on standard error.
#include <QORMoxShaders.h>

#include <cstdio>
#include <cstring>

int main()
{
    const QORString catalog("RenderingDraft");

    // Set in the draft catalog itself.
    int octaves = 0;
    if (QORMoxConfiguration::GetHierarchicalValue(catalog, "Octaves", octaves) < 0) {
        std::printf("Octaves: not found\n");
        return 1;
    }
    // Not in the draft catalog: found in its parent.
    QORString quality;
    if (QORMoxConfiguration::GetHierarchicalValue(catalog, "Quality", quality) < 0) {
        std::printf("Quality: not found\n");
        return 1;
    }
    // In neither: E_FAIL, and the value keeps what it held.
    QORString missing("unchanged");
    const HRESULT status = QORMoxConfiguration::GetHierarchicalValue(catalog, "Missing", missing);

    std::printf("Octaves = %d, Quality = %s, Missing: %s (%s)\n", octaves, quality.ConvertToChar(),
                status < 0 ? "E_FAIL" : "found", missing.ConvertToChar());
    return octaves == 4 && std::strcmp(quality.ConvertToChar(), "high") == 0 && status < 0 ? 0 : 1;
}
