# Wood grain: bands along x, slightly bent by the noise.
InheritsFrom = Vein
Description = Wood grain along x
Region = 0,0,6,6
NoiseWeight = 0.5
Octaves = 4
