# The chessboard family: the root of every chessboard preset. A preset names this catalog in
# InheritsFrom and sets only what it changes; a parameter set by neither takes
# the built-in default listed by "moxpreview help chessboard".
Texture = chessboard
Description = Tiles in up to four colours with soft edges
