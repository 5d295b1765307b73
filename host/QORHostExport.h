/// \file
/// The export macro of the host stand-in QORHost.
#pragma once

/// \def QORHOST_API
/// Exports a declaration from QORHost (dllexport while it is built, dllimport
/// for its users on Windows; default visibility elsewhere).

#if defined(_WIN32)
#if defined(QORHOST_BUILDING)
#define QORHOST_API __declspec(dllexport)
#else
#define QORHOST_API __declspec(dllimport)
#endif
#else
#define QORHOST_API __attribute__((visibility("default")))
#endif
