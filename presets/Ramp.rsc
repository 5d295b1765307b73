# The ramp family: the root of every ramp preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help ramp".
Texture = ramp
Description = A colour ramp strip
