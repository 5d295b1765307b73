# The vein family: the root of every vein preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help vein".
Texture = vein
Description = Veins: bands bent by noise, through a colour ramp
