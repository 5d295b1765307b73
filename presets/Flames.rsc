# Fine turbulence: dark creases between bright cells; fourteen octaves keep the
# sum off its clamp.
InheritsFrom = Turbulence
Description = Fine turbulence: bright cells between dark creases
Region = 0,0,5,5
Gain = 0.8
Octaves = 14
Lacunarity = 1.35
Z = 6.5
