// Makes the compiler lay out the virtual table of QORBaseUnknown, so that its
// slot order under the Microsoft C++ ABI can be read from the layout dump.
#include "host/QORBaseUnknown.h"

struct Probe : QORBaseUnknown {
    Probe() {}
};

QORBaseUnknown* MakeProbe() { return new Probe; }
