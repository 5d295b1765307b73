// The one export macro of QORMoxShaders.
#pragma once

#if defined(_WIN32)
#if defined(QORMOXSHADERS_BUILDING)
#define QORMOXSHADERS_API __declspec(dllexport)
#else
#define QORMOXSHADERS_API __declspec(dllimport)
#endif
#else
#define QORMOXSHADERS_API __attribute__((visibility("default")))
#endif
