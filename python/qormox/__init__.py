"""qormox: the QORMoxShaders procedural textures over NumPy arrays.

Every function takes the point coordinates as arrays (any shape, broadcast
together; of a boolean, integer or floating dtype, cast to float32; numbers
too) and returns a float32 array of the broadcast shape, with a last axis of 3
(r, g, b) for the colour textures; numbers alone give a numpy.float32 (or a
(3,) array), by one call of the single-point function with no array made. Each result is, bit for bit, what the library's single-point
function gives at that point (where that is a NaN, a NaN). The parameters are
keyword arguments with moxpreview's defaults; preset(NAME) gives a preset's.

The *_grid forms fill a (height, width) grid of points
x = x0 + (column + c) * dx, y = y0 + (row + r) * dy, z = z0, each sum taken in
double and rounded once to float: a window (column, row) of a larger grid
gives that grid's bits, so tiles of any size assemble to the one-call result
(qormox.dask builds lazy arrays from such tiles).

Calls release the GIL and split large inputs over `threads` threads (default:
every core); the bits do not depend on the split.
"""

import inspect
import numbers
import os

import numpy as np

from . import _qormox
from ._textures import TEXTURES
from ._presets import PresetError, preset, preset_texture, presets_folder, user_presets_folder

__all__ = ([t.name for t in TEXTURES.values()] + [t.name + "_grid" for t in TEXTURES.values()]
           + ["preset", "preset_texture", "presets_folder", "user_presets_folder", "PresetError",
              "batch_path", "set_batch_path", "batch_paths", "default_threads", "write_image"])

_INT32_MAX = 2**31 - 1


def default_threads():
    """The threads a call uses when none are given: the cores this process may run on."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return max(1, os.cpu_count() or 1)


def batch_path():
    """The lane path the batch calls use now: "plain", "sse2", "avx2", "avx512", "avx512vbmi"
    or "neon"."""
    return _qormox.batch_path()


def set_batch_path(name):
    """Forces every later call of the process onto the lane path `name` ("best" returns to
    the fastest one, the default). Every path gives the same bits. Returns the path in
    effect; ValueError for an unknown path or one this machine lacks."""
    if not isinstance(name, str):
        raise TypeError(f"set_batch_path(): the path must be a name, not {name!r}")
    return _qormox.set_batch_path(name)


def batch_paths():
    """The lane paths this machine runs."""
    return list(_qormox.batch_paths())


def write_image(path, pixels, *, format=None, depth=8, encoding="srgb", compression="none",
                threads=None):
    """Writes `pixels` to the image file `path` with moxpreview's own writers: the same bytes
    as moxpreview writes for the same pixels and settings.

    pixels : (height, width) grey or (height, width, 3) colour array, top row first, of a
        boolean, integer or floating dtype (cast to float32); grey pixels are written as
        moxpreview writes a scalar texture (a grey PNG, an OpenEXR channel Y, a PFM of three
        equal channels)
    format : 'png', 'pfm' or 'exr'; by default the one of the file name's extension
    depth : 8 or 16, the bits of a PNG channel
    encoding : 'srgb' (the sRGB curve, for display) or 'linear', for PNG codes; values are
        clamped to 0..1 (NaN to 0). PFM and OpenEXR hold the floats bit for bit.
    compression : OpenEXR's lossless compression: 'none', 'rle', 'zips', 'zip' or 'piz'
    threads : int, default every core; the bytes do not depend on it

    The file is written to a temporary file beside it and renamed over it once complete.
    Raises OSError when it cannot be written."""
    if not hasattr(_qormox, "write_image"):
        raise RuntimeError("write_image(): this qormox was built without moxpreview's writers")
    array = np.asarray(pixels)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"write_image(): pixels of dtype {array.dtype} cannot be cast to float32")
    for name, value in (("format", format), ("encoding", encoding),
                        ("compression", compression)):
        if value is not None and not isinstance(value, str):
            raise TypeError(f"write_image(): {name} must be a name, not {value!r}")
    depth = _integer(depth, "depth", "write_image", 8, 16)
    array = np.ascontiguousarray(array, dtype=np.float32)
    _qormox.write_image(os.fspath(path), array, format or "", depth, encoding, compression,
                        _threads(threads, "write_image"))


def _threads(threads, function):
    if threads is None:
        return default_threads()
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral):
        raise TypeError(f"{function}(): threads must be an integer, not {threads!r}")
    if not 1 <= threads <= 4096:
        raise ValueError(f"{function}(): threads must be from 1 to 4096, not {threads}")
    return int(threads)


def _coordinates(arrays, names, function):
    """The coordinates as flat C-contiguous float32 arrays, each of the
    broadcast shape's size or of one float (a scalar every point takes, not
    copied out), and that shape. Copies where needed (strides, other dtypes,
    broadcasting of arrays)."""
    converted = []
    for name, a in zip(names, arrays):
        a = np.asarray(a)
        if a.dtype.kind not in "biuf":
            raise TypeError(f"{function}(): {name} of dtype {a.dtype} cannot be cast to float32")
        converted.append(a)
    try:
        shape = np.broadcast_shapes(*(a.shape for a in converted))
    except ValueError:
        shapes = ", ".join(f"{n} {a.shape}" for n, a in zip(names, converted))
        raise ValueError(f"{function}(): the shapes do not broadcast together: {shapes}") from None
    flat = []
    for a in converted:
        a = a.astype(np.float32, copy=False)
        if a.size == 1:
            flat.append(a.reshape(1))
        else:
            flat.append(np.ascontiguousarray(np.broadcast_to(a, shape)).reshape(-1))
    return flat, shape


def _output(out, shape, inputs, function):
    """A new result array, or `out` when it is one of the result's shape."""
    if out is None:
        return np.empty(shape, dtype=np.float32)
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{function}(): out must be a NumPy array, not {type(out).__name__}")
    if out.dtype != np.float32 or out.shape != shape or not out.flags.c_contiguous \
            or not out.flags.writeable:
        raise ValueError(f"{function}(): out must be a writable C-contiguous float32 array of "
                         f"shape {shape}, not {out.dtype} {out.shape}")
    if any(np.may_share_memory(out, a) for a in inputs):
        raise ValueError(f"{function}(): out must not overlap the coordinates")
    return out


def _signature(texture, head):
    params = list(head)
    params.append(inspect.Parameter("threads", inspect.Parameter.KEYWORD_ONLY, default=None))
    params.append(inspect.Parameter("out", inspect.Parameter.KEYWORD_ONLY, default=None))
    for p in texture.params:
        params.append(inspect.Parameter(p.name, inspect.Parameter.KEYWORD_ONLY, default=p.default))
    return inspect.Signature(params)


def _parameter_doc(texture):
    lines = ["threads : int, default every core\n    threads the call is split over; any "
             "count gives the same bits",
             "out : float32 array, optional\n    a C-contiguous array of the result's shape to "
             "write into (and return) instead of a new one"]
    lines += [p.describe() for p in texture.params]
    return "\n".join(lines)


def _text_signature(name, axes, texture):
    keywords = ", ".join(f"{p.name}={p.default!r}" for p in texture.params)
    return f"{name}({', '.join(axes)}, /, *, threads=None, out=None, {keywords})\n--\n\n"


def _point_function(texture):
    name = texture.name
    channels = (3,) if texture.color else ()
    axes = ("x", "y") if texture.planar else ("x", "y", "z")

    def function(*coordinates, threads=None, out=None, **params):
        if len(coordinates) != len(axes):
            raise TypeError(f"{name}() takes the coordinates {', '.join(axes)}, "
                            f"{len(coordinates)} given")
        values = texture.resolve(params, name)
        count = _threads(threads, name)
        flat, shape = _coordinates(coordinates, axes, name)
        result = _output(out, shape + channels, coordinates, name)
        points = int(np.prod(shape, dtype=np.int64))
        _qormox.points(name, values, points, flat[0], flat[1],
                       None if texture.planar else flat[2], result.reshape(-1), count)
        # Numbers give a number, as NumPy's own functions do.
        return result[()] if out is None and not shape and not channels else result

    function.__name__ = function.__qualname__ = name
    result = "(..., 3) float32 colours" if texture.color else "float32 values"
    number = ("a (3,) float32 array" if texture.color else "a numpy.float32")
    doc = (
        f"{texture.summary[:1].upper()}{texture.summary[1:]} at the points "
        f"({', '.join(axes)}).\n\n{', '.join(axes)} : array_like, broadcast together\n"
        f"    arrays or numbers of a boolean, integer or floating dtype (Python's or NumPy's), "
        f"cast to float32; complex, string and object values raise TypeError\n"
        f"Returns {result} of the broadcast shape, each the single-point function's bits; "
        f"numbers alone give {number}, computed by one call of the single-point function.\n\n"
        f"Parameters\n----------\n{_parameter_doc(texture)}\n")
    return _qormox.single_call(name, _text_signature(name, axes, texture) + doc, function)


def _integer(value, name, function, low, high):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{function}(): {name} must be an integer, not {value!r}")
    if not low <= value <= high:
        raise ValueError(f"{function}(): {name} must be from {low} to {high}, not {value}")
    return int(value)


def _scalar(value, name, function):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{function}(): {name} must be a number, not {value!r}")
    return float(np.float32(value))


_GRID_HEAD = [("width", None), ("height", None), ("x0", None), ("y0", None), ("z0", None),
              ("dx", None), ("dy", None), ("column", 0), ("row", 0)]


def _grid_view(texture, width, height, x0, y0, z0, dx, dy, function):
    """The grid's origin and steps: each one given, or by default moxpreview's view of the
    texture spread over width x height cells, at their centres, the top row first (the
    region's y1)."""
    rx0, ry0, rx1, ry1 = texture.region
    if dx is None:
        dx = (rx1 - rx0) / width if width else 0.0
    if dy is None:
        dy = -(ry1 - ry0) / height if height else 0.0
    dx, dy = _scalar(dx, "dx", function), _scalar(dy, "dy", function)
    if x0 is None:
        x0 = rx0 + dx / 2
    if y0 is None:
        y0 = (ry1 if dy < 0 else ry0) + dy / 2
    if z0 is None:
        z0 = texture.z if texture.z is not None else 0.0
    return [_scalar(x0, "x0", function), _scalar(y0, "y0", function),
            _scalar(z0, "z0", function), dx, dy]


def _grid_function(texture):
    name = texture.name + "_grid"
    channels = (3,) if texture.color else ()

    def function(*, width, height, x0=None, y0=None, z0=None, dx=None, dy=None, column=0, row=0,
                 threads=None, out=None, **params):
        values = texture.resolve(params, name)
        count = _threads(threads, name)
        w = _integer(width, "width", name, 0, _INT32_MAX)
        h = _integer(height, "height", name, 0, _INT32_MAX)
        c = _integer(column, "column", name, -_INT32_MAX - 1, _INT32_MAX)
        r = _integer(row, "row", name, -_INT32_MAX - 1, _INT32_MAX)
        if h and r + h - 1 > _INT32_MAX:
            raise ValueError(f"{name}(): row + height - 1 must not pass 2**31 - 1")
        origin = _grid_view(texture, w, h, x0, y0, z0, dx, dy, name)
        out = _output(out, (h, w) + channels, (), name)
        _qormox.grid(texture.name, values, *origin, c, r, w, h, out.reshape(-1), count)
        return out

    head = [inspect.Parameter(n, inspect.Parameter.KEYWORD_ONLY,
                              default=inspect.Parameter.empty if n in ("width", "height") else d)
            for n, d in _GRID_HEAD]
    function.__signature__ = _signature(texture, head)
    function.__name__ = function.__qualname__ = name
    shape = "(height, width, 3)" if texture.color else "(height, width)"
    z_note = "" if not texture.planar else " (z0 takes no part: a texture of x and y)"
    rx0, ry0, rx1, ry1 = texture.region
    z_default = "" if texture.planar else f"; z0 {texture.z:g}"
    function.__doc__ = (
        f"{texture.summary[:1].upper()}{texture.summary[1:]} over a grid, as a {shape} float32 "
        f"array.\n\nResult [r, c] is the point x = x0 + (column + c) * dx, "
        f"y = y0 + (row + r) * dy, z = z0{z_note}, each sum in double rounded once to float. "
        f"A window (column, row) gives the bits of the same region of the grid from (0, 0).\n\n"
        f"By default the grid shows what moxpreview shows: the region ({rx0:g}, {ry0:g}) to "
        f"({rx1:g}, {ry1:g}) spread over width x height cells, each point a cell's centre, "
        f"the top row (y = {ry1:g}) first: dx = {rx1 - rx0:g} / width, "
        f"dy = -{ry1 - ry0:g} / height, x0 = {rx0:g} + dx / 2, y0 = {ry1:g} + dy / 2 "
        f"(or {ry0:g} + dy / 2 for a dy > 0){z_default}.\n\n"
        f"Parameters\n----------\nwidth, height : int, 0 to 2**31 - 1 (Python's or NumPy's "
        f"integers)\n"
        f"x0, y0, z0, dx, dy : float, default moxpreview's view (above)\n"
        f"column, row : int, -2**31 to 2**31 - 1, the window's "
        f"first column and row; row + height - 1 must not pass 2**31 - 1 (ValueError)\n"
        f"{_parameter_doc(texture)}\n")
    return function


for _texture in TEXTURES.values():
    globals()[_texture.name] = _point_function(_texture)
    globals()[_texture.name + "_grid"] = _grid_function(_texture)
del _texture
