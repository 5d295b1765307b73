# The spline family: the root of every spline preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help spline".
Texture = spline
Description = A colour spline strip
