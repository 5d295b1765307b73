"""The textures and their parameters as the texture layer describes them, the
description moxpreview, its editor and its preset reader take too: names,
kinds, defaults, limits, useful ranges and help lines, read from the
extension module at import. A call with no keyword argument gives what
``moxpreview render <texture>`` shows, and a preset's catalog key is the
parameter's (fade_size: FadeSize).
"""

import numbers

import numpy as np

from . import _qormox


def _shortest(value):
    """The shortest decimal of a float32: the same float32, written as moxpreview writes it."""
    return float(str(np.float32(value)))


class Parameter:
    """One keyword argument of a texture function."""

    def __init__(self, described):
        self.name = described["name"]
        self.kind = described["kind"]  # "scalar", "integer", "switch", "direction" or "color"
        self.help = described["help"]
        self.catalog_key = described["catalog_key"]
        self.low, self.high = described["low"], described["high"]
        self.range = described["range"]  # (low, high, step, note): where a number shows
        default = described["default"]
        if self.kind == "scalar":
            default = _shortest(default)
        elif self.kind == "color":
            default = tuple(_shortest(c) for c in default)
        self.default = default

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
        line = f"{self.name} : {form}, default {default}\n    {self.help}"
        if self.kind == "scalar":
            low, high, _, note = self.range
            line += f" (shows most from {_shortest(low):g} to {_shortest(high):g}"
            line += f": {note})" if note else ")"
        return line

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


class Texture:
    """One function of the package: its name, moxpreview's name for it, its
    parameters, whether it gives colours or reads z, its summary, and the
    view moxpreview shows it in (region x0, y0, x1, y1 and the plane's z)."""

    def __init__(self, described):
        self.name = described["name"]
        self.preview = described["preview"]
        self.summary = described["summary"]
        self.params = [Parameter(p) for p in described["parameters"]]
        self.color = described["color"]
        self.planar = described["planar"]  # a function of x and y alone
        self.region = tuple(_shortest(v) for v in described["region"])
        self.z = None if described["z"] is None else _shortest(described["z"])

    def resolve(self, given, function):
        """Every parameter's converted value: the given one or the default."""
        names = {p.name for p in self.params}
        for key in given:
            if key not in names:
                raise TypeError(f"{function}() got an unexpected keyword argument '{key}'")
        return {p.name: p.convert(given.get(p.name, p.default), function) for p in self.params}


TEXTURES = {t["name"]: Texture(t) for t in _qormox.textures()}
