#include "library/Marker.h"

int BRENNIX_PLX2_INTERNAL_QORMoxShaders() { return 1; }
