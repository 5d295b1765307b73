# Sedimentary layers stacked along y.
InheritsFrom = Vein
Description = Rock layers stacked along y
Direction = y
Region = 0,0,12,12
NoiseWeight = 0.4
Octaves = 3
Color0 = 0.5,0.35,0.25
Position0 = 0
Color1 = 0.72,0.55,0.38
Position1 = 0.35
Color2 = 0.85,0.8,0.7
Position2 = 0.6
Color3 = 0.4,0.3,0.28
Position3 = 0.85
Color4 = 0.6,0.45,0.35
Position4 = 1
