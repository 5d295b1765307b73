# Draft renderings: fewer octaves, the rest as in RenderingBase.
InheritsFrom = RenderingBase
Octaves = 4
