# One-dimensional noise: it varies along x only.
InheritsFrom = Noise
Description = One-dimensional gradient noise, along x
Dimension = 1
