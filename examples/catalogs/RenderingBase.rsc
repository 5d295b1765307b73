# The settings every rendering starts from.
Quality = high
Octaves = 8
