# The marble family: the root of every marble preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help marble".
Texture = marble
Description = Marble: a colour ramp over fractal noise
