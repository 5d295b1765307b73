/// \file
/// The platform's basic types as the host contract uses them.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h> // GUID, HRESULT (a 32-bit long), ULONG, the automation types

#include <oaidl.h> // after windows.h, which it needs
// The object model has members named GetObject and GetClassName; the Windows
// headers map those names to their A/W variants.
#undef GetObject
#undef GetClassName
#else
/// The platform's 128-bit identifier.
struct GUID {
    std::uint32_t Data1;   ///< first 32 bits
    std::uint16_t Data2;   ///< next 16 bits
    std::uint16_t Data3;   ///< next 16 bits
    std::uint8_t Data4[8]; ///< last 64 bits, byte by byte
};

/// Status results are 32-bit signed values on every platform (on Windows a
/// long, which is 32 bits there; here long is 64 bits, so a fixed-width type).
typedef std::int32_t HRESULT;
/// The 32-bit count of a reference-counted object.
typedef std::uint32_t ULONG;
/// The platform's 32-bit signed integer (member identifiers of automation).
typedef std::int32_t LONG;

/// Automation types that appear only in the signatures of inherited virtuals.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;
#endif

/// Success.
inline constexpr HRESULT QOR_S_OK = 0;
/// E_FAIL, 0x80004005 as a signed 32-bit value.
inline constexpr HRESULT QOR_E_FAIL = static_cast<HRESULT>(-2147467259);
/// The other failure statuses the object model returns, with their platform values.
inline constexpr HRESULT QOR_E_NOTIMPL = static_cast<HRESULT>(-2147467263);     ///< 0x80004001
inline constexpr HRESULT QOR_E_NOINTERFACE = static_cast<HRESULT>(-2147467262); ///< 0x80004002
inline constexpr HRESULT QOR_E_POINTER = static_cast<HRESULT>(-2147467261);     ///< 0x80004003
#if !defined(_WIN32)
// The platform names of the statuses, which the platform headers define on
// Windows.
#define S_OK QOR_S_OK                   ///< QOR_S_OK
#define E_FAIL QOR_E_FAIL               ///< QOR_E_FAIL
#define E_NOTIMPL QOR_E_NOTIMPL         ///< QOR_E_NOTIMPL
#define E_NOINTERFACE QOR_E_NOINTERFACE ///< QOR_E_NOINTERFACE
#define E_POINTER QOR_E_POINTER         ///< QOR_E_POINTER
#endif

#if !defined(_WIN32) // the Windows headers define it
/// Equal when all 128 bits are equal.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
#endif
