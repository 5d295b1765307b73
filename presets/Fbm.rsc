# The fbm family: the root of every fbm preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help fbm".
Texture = fbm
Description = Fractal Brownian motion, shown as grey
