# A colour spline through black, red, yellow and white.
InheritsFrom = Spline
Description = Black through red and yellow to white
Knots = 0,0,0;0,0,0;0.6,0.05,0.02;1,0.6,0.05;1,1,0.8;1,1,1
