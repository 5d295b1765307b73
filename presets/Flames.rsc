# Turbulence with a low gain: dark creases between bright cells.
InheritsFrom = Turbulence
Description = Turbulence with a low gain
Region = 0,0,5,5
Gain = 0.35
