// Calls the installed library through its umbrella header.
#include <QORMoxShaders.h>

#include <cstdio>

int main()
{
    const float v = NormalizeGNoise(3, 0.5f, 0.0f, 0.0f);
    std::printf("marker %d, noise %.7f\n", BRENNIX_PLX2_INTERNAL_QORMoxShaders(), v);
    return BRENNIX_PLX2_INTERNAL_QORMoxShaders() == 1 && v > 0.5f && v < 0.6f ? 0 : 1;
}
