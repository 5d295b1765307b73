# A five-key ramp from night blue to white.
InheritsFrom = Ramp
Description = Night blue to white through red and orange
