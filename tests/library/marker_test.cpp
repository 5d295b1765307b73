// The library loads on its own and carries its marker.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "library/Marker.h"

namespace {

TEST(Library, MarkerReturnsOne) { EXPECT_EQ(BRENNIX_PLX2_INTERNAL_QORMoxShaders(), 1); }

TEST(Library, LoadsWithDlopenAndFindsTheMarker)
{
    void* handle = dlopen("libQORMoxShaders.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Marker = int (*)();
    auto marker = reinterpret_cast<Marker>(dlsym(handle, "_Z35BRENNIX_PLX2_INTERNAL_QORMoxShadersv"));
    ASSERT_NE(marker, nullptr) << dlerror();
    EXPECT_EQ(marker(), 1);
    // Internal helpers are not in the export table.
    EXPECT_EQ(dlsym(handle, "_ZN7shading5FloorEf"), nullptr);
    dlclose(handle);
}

}  // namespace
