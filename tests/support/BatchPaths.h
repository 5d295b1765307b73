// The lane paths this build and machine run, as the library lists them.
#pragma once

#include <vector>

#include "shaders/QORMoxBatch.h"

namespace testing_support {

// Every available path in the library's order: plain first, the fastest last.
inline std::vector<QORBatchPath> AvailableBatchPaths()
{
    std::vector<QORBatchPath> known(static_cast<std::size_t>(BatchPaths(nullptr, 0)));
    BatchPaths(known.data(), static_cast<int>(known.size()));
    std::vector<QORBatchPath> available;
    for (QORBatchPath path : known)
        if (IsBatchPathAvailable(path)) available.push_back(path);
    return available;
}

} // namespace testing_support
