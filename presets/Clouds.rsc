# Soft clouds: fBm over two dimensions. No fBm setting keeps the sum off its
# clamp (a tenth of the pixels at the least), and the description says so.
InheritsFrom = Fbm
Description = Soft fBm clouds in two dimensions; the clamp of the sum clips about a tenth of the pixels to white or black
Dimension = 2
Region = 0,0,6,6
Gain = 0.85
Octaves = 10
Lacunarity = 2.1
Z = 7.5
