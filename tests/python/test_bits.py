"""Every function of the package against the single-point functions called one
point at a time, bit for bit: random and special points, every shape form,
every lane path, several thread counts, and the grid forms at their
documented points."""
import numpy as np
import pytest

import qormox
from conftest import CASES, SPECIALS, assert_same_bits, call, expected, points

NAMES = list(CASES)


@pytest.mark.parametrize("name", NAMES)
def test_points_give_the_single_point_bits_on_every_path(name, each_path):
    x, y, z = points(3000, seed=len(name))
    # Every special against every other along x and y, some at z.
    sx, sy = np.meshgrid(SPECIALS, SPECIALS)
    sx, sy = sx.ravel(), sy.ravel()
    sz = np.resize(SPECIALS[::-1], sx.shape)
    for path in each_path:
        assert qormox.set_batch_path(path) == path
        for params in CASES[name]:
            for px, py, pz in ((x, y, z), (sx, sy, sz)):
                what = f"{name} {params} on {path}"
                assert_same_bits(call(name, px, py, pz, **params),
                                 expected(name, px, py, pz, **params), what)


@pytest.mark.parametrize("name", NAMES)
def test_thread_counts_give_the_same_bits(name):
    # Enough points for seven threads to take a share each.
    x, y, z = points(7 * 20000 + 13, seed=7)
    # Arrays, and scalars that every point takes (evaluated in blocks).
    for px, py, pz in ((x, y, z), (x, np.float32(0.7), -1.5)):
        wanted = expected(name, px, py, pz)
        for threads in (1, 2, 7):
            assert_same_bits(call(name, px, py, pz, threads=threads), wanted,
                             f"{name}, {threads} threads")


def shape_forms():
    rng = np.random.default_rng(3)
    a = (rng.random((6, 5)) * 20 - 10).astype(np.float32)
    return [
        ("scalars", 0.25, 1.5, -2.0),
        ("0-d arrays", np.float32(3.5), np.array(-1.25, np.float32), np.array(0.5)),
        ("broadcast row and column", a[:1, :], a[:, :1], 0.5),
        ("3-D against scalars", a.reshape(2, 3, 5), 0.7, 0.1),
        ("strided views", a[::2, ::2], a[1::2, ::2], a[::-2, ::2]),
        ("Fortran order", np.asfortranarray(a), a.T.copy().T, np.asfortranarray(a * 2)),
        ("float64 and int inputs", a.astype(np.float64), np.arange(30).reshape(6, 5), 1),
        ("lists", [0.5, 1.5, 2.5], [[1.0], [2.0]], 0.0),
        ("empty", np.zeros((0,), np.float32), 1.0, 2.0),
        ("empty 2-D", np.zeros((3, 0)), np.zeros((1, 0)), 0.0),
    ]


@pytest.mark.parametrize("form", shape_forms(), ids=lambda f: f[0])
@pytest.mark.parametrize("name", NAMES)
def test_every_shape_form_broadcasts_to_the_single_point_bits(name, form):
    _, x, y, z = form
    if qormox._textures.TEXTURES[name].planar:
        z = 0.0
    actual = call(name, x, y, z)
    wanted = expected(name, x, y, z)
    assert_same_bits(actual, wanted, f"{name} {form[0]}")
    assert actual.flags.c_contiguous


GRIDS = [
    dict(x0=-3.0, y0=2.0, z0=0.25, dx=0.013, dy=-0.021, width=37, height=9),
    dict(x0=100.5, y0=-40.0, z0=-7.0, dx=-0.5, dy=0.75, width=300, height=2),
    dict(x0=0.1, y0=0.0, z0=0.5, dx=1 / 1024, dy=1 / 1024, width=17, height=5, column=4000,
         row=-9),
    dict(x0=2147483000.0, y0=1.0, z0=1.0, dx=64.0, dy=1.0, width=20, height=2),
    dict(x0=-1e20, y0=float("nan"), z0=float("inf"), dx=1.0, dy=1.0, width=5, height=2),
    dict(x0=0.0, y0=0.0, z0=0.0, dx=1.0, dy=1.0, width=0, height=5),
]


def grid_points(g):
    """The documented points: origin + index * step in double, rounded once."""
    f32 = lambda v: np.float64(np.float32(v))
    columns = g.get("column", 0) + np.arange(g["width"], dtype=np.float64)
    rows = g.get("row", 0) + np.arange(g["height"], dtype=np.float64)
    xs = (f32(g["x0"]) + columns * f32(g["dx"])).astype(np.float32)
    ys = (f32(g["y0"]) + rows * f32(g["dy"])).astype(np.float32)
    x, y = np.meshgrid(xs, ys)
    return x, y, np.full_like(x, np.float32(g["z0"]))


@pytest.mark.parametrize("name", NAMES)
def test_grids_give_the_single_point_bits_at_their_points(name, each_path):
    for path in each_path:
        qormox.set_batch_path(path)
        for g in GRIDS:
            for threads in (1, 3):
                actual = getattr(qormox, name + "_grid")(threads=threads, **g)
                x, y, z = grid_points(g)
                assert_same_bits(actual, expected(name, x, y, z), f"{name}_grid {g} on {path}")


@pytest.mark.parametrize("name", ["fbm", "marble", "chessboard"])
def test_grid_windows_tile_the_whole_grid(name):
    grid = getattr(qormox, name + "_grid")
    base = dict(x0=0.3, y0=-0.2, z0=0.5, dx=1 / 1000, dy=1 / 1000 + 1e-9)
    whole = grid(width=700, height=40, **base)
    parts = np.empty_like(whole)
    for r0 in range(0, 40, 13):
        for c0 in range(0, 700, 257):
            tile = grid(width=min(257, 700 - c0), height=min(13, 40 - r0), column=c0, row=r0,
                        **base)
            parts[r0:r0 + tile.shape[0], c0:c0 + tile.shape[1]] = tile
    assert_same_bits(parts, whole, name)


# Numbers of every type a single call reads itself, and ones it hands to the
# array form (a bool, an integer past 2^24, a double past float's range, a
# NaN, a 0-d array): each must give the single-point function's bits.
SINGLE_POINTS = [
    (0.25, 1.5, -2.0),
    (1, -3, 7),
    (np.float32(3.5), np.float64(-1.25), np.int16(4)),
    (np.uint64(2**63 + 2**40), np.int64(-(2**40) - 1), 2**24 + 1),
    (True, 1e39, -1e-46),
    (np.nan, np.inf, -0.0),
    (np.array(0.75), np.float16(0.5), np.uint8(200)),
]
SINGLE_KEYWORDS = {
    "fbm": [dict(octaves=8), dict(octaves=np.float32(2.5), gain=1, dimension=2),
            dict(octaves=2**24 + 1, lacunarity=np.float64(1.9)), dict(dimension=np.int64(1))],
    "marble": [dict(turbulence=False, color1=[1, 0.5, np.float32(0.25)], position2=-1),
               dict(color0=np.array([0.1, 0.2, 0.3]), fade_size=1)],
    "vein": [dict(direction="y"), dict(direction=2, turbulence=np.True_)],
    "chessboard": [dict(blur=0.2, tile_color2=(0.5, 0.5, 0.5))],
}


@pytest.mark.filterwarnings("ignore:overflow encountered in cast")
@pytest.mark.parametrize("name", NAMES)
def test_single_calls_with_numbers_give_the_single_point_bits(name):
    color = qormox._textures.TEXTURES[name].color
    for params in CASES[name] + SINGLE_KEYWORDS.get(name, []):
        for x, y, z in SINGLE_POINTS:
            if qormox._textures.TEXTURES[name].planar:
                z = 0.0
            actual = call(name, x, y, z, **params)
            assert isinstance(actual, np.ndarray if color else np.float32), (name, type(actual))
            wanted = expected(name, x, y, z, **params)
            assert_same_bits(np.asarray(actual), wanted, f"{name}({x!r}, {y!r}, {z!r}, {params})")
