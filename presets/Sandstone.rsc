# Warm sandstone with soft turbulent patches.
InheritsFrom = Rock
Description = Warm sandstone with soft patches
Turbulence = on
Region = 0,0,5,5
Color0 = 0.45,0.25,0.12
Color1 = 0.85,0.65,0.42
Octaves = 14
Gain = 0.8
Lacunarity = 1.35
Z = 3.5
