"""Shared inputs and comparisons of the Python package's tests."""
import numpy as np
import pytest

import qormox
import _qormox_reference as reference

# Lattice points and their neighbours, both zeros, the 2^23, 2^24 and 2^31
# bounds, huge, infinite and NaN coordinates, denormals.
SPECIALS = np.array([0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 255.0, 256.0, -257.0, 8388607.5, -8388607.5,
                     16777216.0, 2147483520.0, -2147483648.0, 2147483648.0, 3e9, -3e9, 1e30,
                     np.inf, -np.inf, np.nan, 1e-45, -1e-40, 0.99999994, -1.00000012],
                    dtype=np.float32)

# Parameter sets of every texture: the defaults, then variants that take
# other branches (dimension, turbulence, fades, absent keys, directions).
CASES = {
    "gnoise": [{}, {"dimension": 1}, {"dimension": 2}],
    "normalize_gnoise": [{}, {"dimension": 1}, {"dimension": 2}],
    "fbm": [{}, {"dimension": 1, "octaves": 2.5}, {"dimension": 2, "octaves": 8, "gain": 0.8},
            {"octaves": 0.0}],
    "turbulence": [{}, {"dimension": 2, "octaves": 3.3, "lacunarity": 1.9}, {"gain": 0.0}],
    "marble": [{}, {"turbulence": False, "fade_size": 0.0},
               {"position1": -1.0, "position3": -1.0, "fade_size": 1.0}, {"dimension": 1}],
    "rock": [{}, {"turbulence": True, "fade_size": 2.0}, {"dimension": 2, "octaves": 3}],
    "vein": [{}, {"direction": "y", "turbulence": True}, {"direction": "z", "noise_weight": 2.0,
                                                           "position2": -1.0}],
    "vein_alternate": [{}, {"direction": "y"}, {"position1": -1.0, "position2": -1.0,
                                                "position3": -1.0, "position4": -1.0}],
    "chessboard": [{}, {"blur": 0.2, "row_shift": 0.5}, {"tile_position2": -1.0,
                                                         "tile_position3": 0.0}],
}


def points(count, seed, special_rate=0.05):
    """Points at several scales, with specials mixed in."""
    rng = np.random.default_rng(seed)
    scale = rng.choice(np.array([2.0, 64.0, 1000.0, 1e6]), size=(3, count))
    p = ((rng.random((3, count)) * 2 - 1) * scale).astype(np.float32)
    mask = rng.random((3, count)) < special_rate
    p[mask] = rng.choice(SPECIALS, size=int(mask.sum()))
    return p[0], p[1], p[2]


def expected(name, x, y, z, **params):
    """The single-point function at every point, one call a point."""
    texture = qormox._textures.TEXTURES[name]
    values = texture.resolve(params, name)
    flat = [np.ascontiguousarray(np.broadcast_to(np.asarray(a, np.float32),
                                                 np.broadcast_shapes(np.shape(x), np.shape(y),
                                                                     np.shape(z)))).reshape(-1)
            for a in (x, y, z)]
    out = reference.texture(name, values, *flat)
    shape = np.broadcast_shapes(np.shape(x), np.shape(y), np.shape(z))
    return out.reshape(shape + ((3,) if texture.color else ()))


def call(name, x, y, z, **kwargs):
    function = getattr(qormox, name)
    if qormox._textures.TEXTURES[name].planar:
        return function(x, y, **kwargs)
    return function(x, y, z, **kwargs)


def assert_same_bits(actual, wanted, what=""):
    """Equal bit patterns; where the wanted value is a NaN, any NaN."""
    assert actual.dtype == np.float32, what
    assert actual.shape == wanted.shape, what
    nan = np.isnan(wanted)
    assert (np.isnan(actual) == nan).all(), what
    differ = (actual.view(np.uint32) != wanted.view(np.uint32)) & ~nan
    if differ.any():
        at = np.argwhere(differ)[0]
        pytest.fail(f"{what}: at {tuple(at)}: {actual[tuple(at)]!r} != {wanted[tuple(at)]!r}")


@pytest.fixture
def each_path():
    """Every lane path of this machine, the batch path returned to best after."""
    yield qormox.batch_paths()
    qormox.set_batch_path("best")
