# Banded agate: wide bands of blue-grey, rust and milky white in turn over a
# dark base, broadly bent by the noise.
InheritsFrom = VeinAlternate
Description = Agate: bands of three colours in turn over a dark base
NoiseWeight = 0.8
Octaves = 14
Color0 = 0.12,0.1,0.12
Color1 = 0.45,0.5,0.6
Position1 = 0.8
Color2 = 0.6,0.25,0.1
Position2 = 0.6
Color3 = 0.85,0.83,0.8
Position3 = 0.7
Turbulence = on
Gain = 0.8
Lacunarity = 1.35
Z = 5.5
