#include "library/Marker.h"

int BRENNIX_PLX2_INTERNAL_QORMoxShaders() { return 1; }

// The same marker under its plain, undecorated name, for a loader that looks
// it up by that name rather than by the C++ one. MSVC names the export in the
// linker; GCC and clang name the symbol itself.
#if defined(_MSC_VER)
#pragma comment(                                                                                   \
    linker,                                                                                        \
    "/EXPORT:BRENNIX_PLX2_INTERNAL_QORMoxShaders=?BRENNIX_PLX2_INTERNAL_QORMoxShaders@@YAHXZ")
#else
extern "C" QORMOXSHADERS_API int PlainMarker() __asm__("BRENNIX_PLX2_INTERNAL_QORMoxShaders");

int PlainMarker() { return BRENNIX_PLX2_INTERNAL_QORMoxShaders(); }
#endif
