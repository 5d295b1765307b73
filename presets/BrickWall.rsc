# Running bond brickwork: long tiles, every other row shifted by half a tile,
# grey mortar.
InheritsFrom = Chessboard
Description = Brick wall in running bond
Region = 0,0,1.5,1.5
TileSizeX = 2
EdgeSizeX = 0.2
EdgeSizeY = 0.2
RowShift = 0.5
EdgeColor = 0.6,0.6,0.58
TileColor1 = 0.55,0.2,0.12
TileColor2 = 0.5,0.17,0.1
