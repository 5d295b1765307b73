# Three tile colours, which run in diagonal bands.
InheritsFrom = Chessboard
Description = Three colours in diagonal bands
TilePosition3 = 0
TileColor1 = 0.85,0.75,0.3
TileColor2 = 0.2,0.35,0.6
TileColor3 = 0.7,0.25,0.2
