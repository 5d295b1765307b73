# The classic board: two colours, thin dark edges.
InheritsFrom = Chessboard
Description = Two-colour board with thin edges
TileColor1 = 0.9,0.88,0.82
TileColor2 = 0.12,0.12,0.14
EdgeSizeX = 0.05
EdgeSizeY = 0.05
