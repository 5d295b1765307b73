# The turbulence family: the root of every turbulence preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help turbulence".
Texture = turbulence
Description = Turbulence, shown as grey
