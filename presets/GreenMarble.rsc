# Dark green serpentine marble with pale veins.
InheritsFrom = Marble
Description = Dark green marble with pale veins
Octaves = 14
Gain = 0.8
Color0 = 0.02,0.12,0.07
Color1 = 0.05,0.22,0.13
Position1 = 0.28
Color2 = 0.75,0.8,0.72
Position2 = 0.36
Color3 = 0.06,0.25,0.15
Position3 = 0.46
Color4 = 0.02,0.1,0.06
Lacunarity = 1.35
Z = 2.7
