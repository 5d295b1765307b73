# The noise family: the root of every noise preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help noise".
Texture = noise
Description = Gradient noise, shown as grey
