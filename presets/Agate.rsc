# Banded agate: red, blue and green bands in turn over a cream base.
InheritsFrom = VeinAlternate
Description = Bands of three colours in turn over a cream base
Region = 0,0,10,10
NoiseWeight = 0.5
Position1 = 0.6
Position2 = 0.5
Position3 = 0.6
Octaves = 4
