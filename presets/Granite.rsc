# Speckled grey granite: many small grains of rough noise.
InheritsFrom = Rock
Description = Speckled grey granite
Region = 0,0,24,24
Octaves = 14
Lacunarity = 1.35
Gain = 0.8
Color0 = 0.05,0.05,0.06
Color1 = 0.75,0.72,0.7
Turbulence = on
Z = 3.1
