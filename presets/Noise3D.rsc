# The gradient noise itself, on a plane cut through three dimensions.
InheritsFrom = Noise
Description = Three-dimensional gradient noise
