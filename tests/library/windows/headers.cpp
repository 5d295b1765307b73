// Every public header of the library and of the host stand-in, with the test
// hooks, as a consumer on the Windows target includes them (the export macros
// in "import" mode). Compiled by a Windows cross compiler with the project's
// warnings as errors; never run.
#include "QORMoxShaders.h"
#include "host/QORMath.h"
#include "host/testing/QORHostTesting.h"

// The identifiers are compared as the notifications' tests compare them.
bool SameIdentifier(const GUID& a, const GUID& b) { return a == b; }
