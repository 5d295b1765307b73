# Oak: many narrow growth rings along x, barely bent, in dark wood tones.
InheritsFrom = Vein
Description = Oak grain: narrow rings along x
Region = 0,0,12,12
NoiseWeight = 0.3
Octaves = 14
Color0 = 0.35,0.2,0.09
Color1 = 0.5,0.32,0.16
Position1 = 0.5
Color2 = 0.62,0.42,0.22
Position2 = 0.8
Color3 = 0.3,0.17,0.07
Position3 = 0.97
Color4 = 0.25,0.14,0.06
Turbulence = on
Gain = 0.8
Lacunarity = 1.35
Z = 0.9
