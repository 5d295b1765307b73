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
constexpr const char* kLibraryFile = "libQORMoxShaders.dll";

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

TEST(Library, LoadsWithTheLoaderAndFindsTheMarker)
{
    Handle handle = Load(kLibraryFile);
    ASSERT_NE(handle, nullptr) << LastError();
    using Marker = int (*)();
    // The Itanium mangled name, under MinGW-w64 as on Linux.
    auto marker =
        reinterpret_cast<Marker>(Find(handle, "_Z35BRENNIX_PLX2_INTERNAL_QORMoxShadersv"));
    ASSERT_NE(marker, nullptr) << LastError();
    EXPECT_EQ(marker(), 1);
    // Internal helpers are not in the export table.
    EXPECT_EQ(Find(handle, "_ZN7shading5FloorEf"), nullptr);
    Unload(handle);
}

} // namespace
