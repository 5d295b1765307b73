# Filtered edges: the blur window softens every boundary.
InheritsFrom = Chessboard
Description = Tiles with filtered, soft edges
Blur = 0.3
EdgeSizeX = 0.4
EdgeSizeY = 0.4
