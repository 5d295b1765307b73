# Soft clouds: fBm over two dimensions.
InheritsFrom = Fbm
Description = Soft fBm clouds in two dimensions
Dimension = 2
Region = 0,0,6,6
Gain = 0.55
