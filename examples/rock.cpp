// rock.cpp
#include <QORMoxShaders.h>

#include <cstdio>

int main()
{
    const Text3DRGB dark{0.25f, 0.2f, 0.15f}, light{0.8f, 0.75f, 0.7f};
    // 3-D noise, fBm (not turbulence) of 4 octaves, lacunarity 2, gain 0.5;
    // a fade size of 5 or more leaves the pattern unfaded (0 would give
    // `light` everywhere).
    const float points[2][3] = {{0.5f, 1.25f, 2.0f}, {3.7f, 0.2f, 1.1f}};
    for (const auto& p : points) {
        const Text3DRGB c = Rock(3, p[0], p[1], p[2], 0, 4.0f, 2.0f, 0.5f, 10.0f, dark, light);
        std::printf("(%g, %g, %g): %.7f %.7f %.7f\n", p[0], p[1], p[2], c.r, c.g, c.b);
    }
}
