# The vein-alternate family: the root of every vein-alternate preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help vein-alternate".
Texture = vein-alternate
Description = Alternating veins: bands in turn of up to four colours
