/// \file
/// The one export macro of QORMoxShaders.
#pragma once

/// \def QORMOXSHADERS_API
/// Exports a declaration from the library (dllexport while it is built,
/// dllimport for its users on Windows; default visibility elsewhere).

#if defined(_WIN32)
#if defined(QORMOXSHADERS_BUILDING)
#define QORMOXSHADERS_API __declspec(dllexport)
#else
#define QORMOXSHADERS_API __declspec(dllimport)
#endif
#else
#define QORMOXSHADERS_API __attribute__((visibility("default")))
#endif
