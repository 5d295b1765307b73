# The rock family: the root of every rock preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help rock".
Texture = rock
Description = Rock: two colours blended by fractal noise
