# A five-key heat map from black through red and yellow to white, for
# colouring the scalar textures (render fbm --ramp HeatRamp).
InheritsFrom = Ramp
Description = Heat map: black through red and yellow to white
Color0 = 0,0,0
Position0 = 0
Color1 = 0.6,0.05,0.02
Position1 = 0.35
Color2 = 1,0.6,0.05
Position2 = 0.65
Color3 = 1,1,0.8
Position3 = 0.9
Color4 = 1,1,1
Position4 = 1
