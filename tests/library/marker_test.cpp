// The library loads on its own and carries its marker.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "library/Marker.h"

namespace {

// The platform's loader: dlopen/dlsym/dlclose, or LoadLibraryA/GetProcAddress/
// FreeLibrary for the DLL.
#if defined(_WIN32)
using Handle = HMODULE;
constexpr const char* kLibraryFile = "QORMoxShaders.dll";

Handle Load(const char* file) { return LoadLibraryA(file); }

void* Find(Handle handle, const char* symbol)
{
    return reinterpret_cast<void*>(GetProcAddress(handle, symbol));
}

void Unload(Handle handle) { FreeLibrary(handle); }

std::string LastError() { return "error " + std::to_string(GetLastError()); }
#else
using Handle = void*;
constexpr const char* kLibraryFile = "libQORMoxShaders.so.1";

Handle Load(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

void* Find(Handle handle, const char* symbol) { return dlsym(handle, symbol); }

void Unload(Handle handle) { dlclose(handle); }

std::string LastError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "";
}
#endif

TEST(Library, MarkerReturnsOne) { EXPECT_EQ(BRENNIX_PLX2_INTERNAL_QORMoxShaders(), 1); }

// The marker under its C++ name (Itanium mangled, under MinGW-w64 as on Linux)
// and under its plain name: a loader finds it by either and gets 1.
TEST(Library, LoadsWithTheLoaderAndFindsTheMarkerByEitherName)
{
    Handle handle = Load(kLibraryFile);
    ASSERT_NE(handle, nullptr) << LastError();
    using Marker = int (*)();
    for (const char* name :
         {"_Z35BRENNIX_PLX2_INTERNAL_QORMoxShadersv", "BRENNIX_PLX2_INTERNAL_QORMoxShaders"}) {
        auto marker = reinterpret_cast<Marker>(Find(handle, name));
        ASSERT_NE(marker, nullptr) << name << ": " << LastError();
        EXPECT_EQ(marker(), 1) << name;
    }
    // Internal helpers are not in the export table.
    EXPECT_EQ(Find(handle, "_ZN7shading5FloorEf"), nullptr);
    Unload(handle);
}

} // namespace
