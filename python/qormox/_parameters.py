"""The parameters of every texture: names, kinds, defaults and ranges.

The defaults are taken from the texture layer's description, the one
moxpreview reads, so that a call with no keyword argument gives what
``moxpreview render <texture>`` shows; a preset's catalog key is the
parameter's name in UpperCamelCase (fade_size: FadeSize).
"""

import numbers

import numpy as np

from . import _qormox


class Parameter:
    """One keyword argument of a texture function."""

    def __init__(self, name, kind, default, help, low=None, high=None):
        self.name = name
        self.kind = kind  # "scalar", "integer", "switch", "direction" or "color"
        self.default = default
        self.help = help
        self.low = low
        self.high = high

    @property
    def catalog_key(self):
        return "".join(part[:1].upper() + part[1:] for part in self.name.split("_"))

    def describe(self):
        """The docstring line of the parameter."""
        if self.kind == "integer":
            form = f"int, {self.low} to {self.high}"
        elif self.kind == "switch":
            form = "bool"
        elif self.kind == "direction":
            form = "'x', 'y' or 'z' (or 0, 1, 2)"
        elif self.kind == "color":
            form = "(r, g, b)"
        else:
            form = "float"
        default = repr(self.default) if self.kind == "direction" else self.default
        return f"{self.name} : {form}, default {default}\n    {self.help}"

    def convert(self, value, function):
        """The value as the library takes it, or a TypeError/ValueError."""
        where = f"{function}(): {self.name}"
        if self.kind == "scalar":
            if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
                raise TypeError(f"{where} must be a number, not {type(value).__name__}")
            return float(np.float32(value))
        if self.kind == "integer":
            if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
                if isinstance(value, numbers.Real) and float(value).is_integer():
                    value = int(value)
                else:
                    raise TypeError(f"{where} must be an integer, not {value!r}")
            if not self.low <= value <= self.high:
                raise ValueError(f"{where} must be from {self.low} to {self.high}, not {value}")
            return int(value)
        if self.kind == "switch":
            if not isinstance(value, (bool, np.bool_, numbers.Integral)) or value not in (0, 1):
                raise TypeError(f"{where} must be True or False, not {value!r}")
            return int(bool(value))
        if self.kind == "direction":
            if isinstance(value, str) and value in ("x", "y", "z"):
                return "xyz".index(value)
            if isinstance(value, numbers.Integral) and not isinstance(value, bool) and 0 <= value <= 2:
                return int(value)
            raise ValueError(f"{where} must be 'x', 'y' or 'z', not {value!r}")
        # A colour: three numbers.
        try:
            channels = [float(np.float32(c)) for c in value]
        except TypeError:
            raise TypeError(f"{where} must be a colour (r, g, b), not {value!r}") from None
        if len(channels) != 3 or any(isinstance(c, (bool, str)) for c in value):
            raise ValueError(f"{where} must be a colour of three numbers, not {value!r}")
        return tuple(channels)


def _dimension():
    return Parameter("dimension", "integer", 3,
                     "noise dimension: 1 uses x, 2 uses x and y, 3 uses x, y and z", 1, 3)


def _fractal(octaves, lacunarity, gain):
    return [
        Parameter("octaves", "scalar", octaves,
                  "number of octaves; a fraction adds a whole one (at most 1024 are summed)"),
        Parameter("lacunarity", "scalar", lacunarity, "frequency factor from one octave to the next"),
        Parameter("gain", "scalar", gain, "amplitude factor from one octave to the next"),
    ]


def _turbulence(on):
    return Parameter("turbulence", "switch", on,
                     "True: sum the absolute noise (Turbulence); False: the signed noise (Fbm)")


def _fade_size(size):
    return Parameter("fade_size", "scalar", size,
                     "fades the pattern: 0 gives its value 1, up to 5/3 its value 0, "
                     "5 or more (or negative) leaves it unfaded")


def _ramp_keys(keys):
    out = []
    for k, (color, position) in enumerate(keys):
        out.append(Parameter(f"color{k}", "color", color, f"colour of ramp key {k}"))
        out.append(Parameter(f"position{k}", "scalar", position,
                             f"position of ramp key {k} in 0..1; -1 leaves the key out"))
    return out


def _band_keys(keys):
    out = [Parameter("color0", "color", keys[0][0], "base colour between the bands"),
           Parameter("position0", "scalar", keys[0][1], "not read by this texture")]
    for k in range(1, 5):
        out.append(Parameter(f"color{k}", "color", keys[k][0],
                             f"colour of band {k}; the bands take the present colours in turn"))
        out.append(Parameter(f"position{k}", "scalar", keys[k][1],
                             f"width of band {k} in 0..1; -1 leaves the band out"))
    return out


_MARBLE_KEYS = [((0.86, 0.85, 0.82), 0.0), ((0.78, 0.77, 0.75), 0.3), ((0.28, 0.27, 0.27), 0.42),
                ((0.7, 0.69, 0.67), 0.55), ((0.9, 0.89, 0.87), 1.0)]
_VEIN_KEYS = [((0.55, 0.36, 0.2), 0.0), ((0.7, 0.5, 0.3), 0.4), ((0.9, 0.78, 0.6), 0.75),
              ((0.35, 0.2, 0.1), 0.95), ((0.3, 0.17, 0.08), 1.0)]
_BAND_KEYS = [((0.85, 0.82, 0.75), 0.0), ((0.55, 0.1, 0.08), 0.6), ((0.1, 0.3, 0.55), 0.5),
              ((0.2, 0.45, 0.2), 0.6), ((0.0, 0.0, 0.0), -1.0)]


def _vein_head():
    return [_dimension(),
            Parameter("direction", "direction", "x", "the axis along which the bands are stacked"),
            _turbulence(False),
            Parameter("noise_weight", "scalar", 0.5, "how far the noise bends the bands")]


def _chessboard():
    params = [
        Parameter("tile_size_x", "scalar", 1.0, "size along x of the plain part of a tile"),
        Parameter("tile_size_y", "scalar", 1.0, "size along y of the plain part of a tile"),
        Parameter("edge_size_x", "scalar", 0.15, "width along x of the edge band"),
        Parameter("edge_size_y", "scalar", 0.15, "width along y of the edge band"),
        Parameter("row_shift", "scalar", 0.0, "sideways shift of every other row, in tiles"),
        Parameter("blur", "scalar", 0.0, "filter width in tiles (at most 0.5); 0 or less: none"),
        Parameter("edge_color", "color", (0.15, 0.15, 0.15), "colour on the tile boundaries"),
        Parameter("tile_color1", "color", (0.9, 0.9, 0.88), "first tile colour"),
        Parameter("tile_position1", "scalar", 0.0,
                  "not read: the first tile colour is always present"),
    ]
    tiles = [((0.2, 0.2, 0.25), 0.0), ((0.6, 0.2, 0.2), -1.0), ((0.2, 0.5, 0.3), -1.0)]
    for k, (color, position) in enumerate(tiles, start=2):
        params.append(Parameter(f"tile_color{k}", "color", color,
                                f"tile colour {k}; colours cycle along the diagonals"))
        params.append(Parameter(f"tile_position{k}", "scalar", position,
                                f"-1 leaves tile colour {k} out; any other value keeps it"))
    return params


class Texture:
    """One function of the package: its name, moxpreview's name for it, its
    parameters, whether it gives colours, and its summary."""

    def __init__(self, name, preview, summary, params, color, planar=False):
        self.name = name
        self.preview = preview
        self.summary = summary
        self.params = params
        self.color = color
        self.planar = planar  # a function of x and y alone

    def resolve(self, given, function):
        """Every parameter's converted value: the given one or the default."""
        names = {p.name for p in self.params}
        for key in given:
            if key not in names:
                raise TypeError(f"{function}() got an unexpected keyword argument '{key}'")
        return {p.name: p.convert(given.get(p.name, p.default), function) for p in self.params}


TEXTURES = {t.name: t for t in [
    Texture("gnoise", None, "gradient noise GNoise, in -1..1", [_dimension()], False),
    Texture("normalize_gnoise", "noise", "gradient noise mapped to 0..1 (NormalizeGNoise)",
            [_dimension()], False),
    Texture("fbm", "fbm", "fractal Brownian motion Fbm, in 0..1",
            [_dimension()] + _fractal(6.0, 2.0, 0.5), False),
    Texture("turbulence", "turbulence", "fractal sum of the absolute noise (Turbulence), in 0..1",
            [_dimension()] + _fractal(6.0, 2.0, 0.5), False),
    Texture("marble", "marble", "five-key colour ramp over fractal noise (MarbleShader)",
            [_dimension(), _turbulence(True)] + _fractal(6.0, 2.0, 0.5) + [_fade_size(10.0)]
            + _ramp_keys(_MARBLE_KEYS), True),
    Texture("rock", "rock", "blend of two colours by fractal noise (Rock)",
            [_dimension(), _turbulence(False)] + _fractal(8.0, 2.1, 0.6)
            + [_fade_size(10.0),
               Parameter("color0", "color", (0.22, 0.2, 0.19), "colour where the noise is 0"),
               Parameter("color1", "color", (0.72, 0.68, 0.62), "colour where the noise is 1")],
            True),
    Texture("vein", "vein",
            "bands along an axis, bent by noise, through a colour ramp (VeinPattern)",
            _vein_head() + _fractal(4.0, 2.0, 0.5) + [_fade_size(10.0)] + _ramp_keys(_VEIN_KEYS),
            True),
    Texture("vein_alternate", "vein-alternate",
            "bands in alternating colours over a base colour (VeinAlternateColorPattern)",
            _vein_head() + _fractal(4.0, 2.0, 0.5) + [_fade_size(10.0)] + _band_keys(_BAND_KEYS),
            True),
    Texture("chessboard", "chessboard", "tiles in up to four colours with soft edges (Chessboard)",
            _chessboard(), True, planar=True),
]}


def _take_the_described_defaults():
    """Each default from the texture layer's description; a parameter it lacks, or one it
    has that is not here, is a build fault."""
    for texture in TEXTURES.values():
        described = _qormox.texture_defaults(texture.name)
        names = [p.name for p in texture.params]
        if sorted(names) != sorted(described):
            raise ImportError(f"qormox: {texture.name}'s parameters {names} are not the "
                              f"described ones {sorted(described)}")
        for p in texture.params:
            p.default = described[p.name]


_take_the_described_defaults()
