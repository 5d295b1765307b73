// The export macro of the host stand-in QORHost.
#pragma once

#if defined(_WIN32)
#if defined(QORHOST_BUILDING)
#define QORHOST_API __declspec(dllexport)
#else
#define QORHOST_API __declspec(dllimport)
#endif
#else
#define QORHOST_API __attribute__((visibility("default")))
#endif
