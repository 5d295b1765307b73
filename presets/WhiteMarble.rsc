# Polished white marble with fine grey veins.
InheritsFrom = Marble
Description = White marble with fine grey veins
Color0 = 0.9,0.9,0.85
Color1 = 0.82,0.82,0.78
Position1 = 0.32
Color2 = 0.35,0.35,0.36
Position2 = 0.4
Color3 = 0.78,0.78,0.75
Position3 = 0.5
Color4 = 0.92,0.92,0.88
Octaves = 14
Gain = 0.8
Lacunarity = 1.35
Z = 1.5
