// The catalog file reader, shared by the resource and message catalogs; not
// exported.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace qorhost {

using CatalogEntries = std::unordered_map<std::string, std::string>;

// The entries of the catalog text `text`. Each skipped line, and each key
// given twice (the later entry is kept), appends to `problems` one text that
// names `source` and the line number.
CatalogEntries ParseCatalog(const std::string& text, const std::string& source,
                            std::vector<std::string>& problems);

} // namespace qorhost
