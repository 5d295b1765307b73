// A shared library with a dynamic initialiser, which the check of the
// initialiser tables must report.
#include <cstdlib>

namespace {
const bool set = std::getenv("QOR_FIXTURE") != nullptr;
}

#if defined(_WIN32)
extern "C" __declspec(dllexport) int QorFixtureIsSet() { return set ? 1 : 0; }
#else
extern "C" __attribute__((visibility("default"))) int QorFixtureIsSet() { return set ? 1 : 0; }
#endif
