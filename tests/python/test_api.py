"""The package's arguments, presets, lane paths and errors: what a caller
meets besides the bits."""
import inspect
import threading

import numpy as np
import pytest

import qormox
import qormox.dask
from conftest import assert_same_bits, expected

x = np.linspace(0.0, 4.0, 1000, dtype=np.float32)


def test_keywords_carry_the_defaults_and_ranges_in_signature_and_docstring():
    for name, texture in qormox._textures.TEXTURES.items():
        for function in (getattr(qormox, name), getattr(qormox, name + "_grid")):
            signature = inspect.signature(function)
            for p in texture.params:
                assert signature.parameters[p.name].default == p.default, (name, p.name)
                assert p.describe() in function.__doc__
    assert "int, 1 to 3, default 3" in qormox.fbm.__doc__
    assert "octaves : float, default 6.0" in qormox.fbm.__doc__


def test_the_defaults_are_the_ones_a_call_without_keywords_takes():
    given = dict(dimension=3, turbulence=True, octaves=6, lacunarity=2, gain=0.5, fade_size=10)
    assert_same_bits(qormox.marble(x, 0.7, 0.1), qormox.marble(x, 0.7, 0.1, **given))


def test_a_preset_reads_its_chain_and_inherits_the_rest():
    values = qormox.preset("WhiteMarble")
    assert qormox.preset_texture("WhiteMarble") == "marble"
    assert values["octaves"] == 14.0 and values["position1"] == np.float32(0.32)
    assert values["color0"] == tuple(float(np.float32(c)) for c in (0.9, 0.9, 0.85))
    # Not in the preset nor its family: the default.
    assert values["fade_size"] == 10.0 and values["dimension"] == 3
    colours = qormox.marble(x, 0.7, 0.1, **values)
    assert colours.shape == (1000, 3)
    assert_same_bits(colours, expected("marble", x, 0.7, 0.1, **values))
    assert qormox.preset("Oak")["direction"] == "x"


def write(folder, name, text):
    (folder / f"{name}.rsc").write_text(text)


def test_a_preset_folder_of_ones_own_is_read_afresh(tmp_path):
    write(tmp_path, "Family", "Texture = fbm\n")
    write(tmp_path, "Child", "InheritsFrom = Family\nOctaves = 3\nGain = 0.25\n")
    assert qormox.preset("Child", folder=tmp_path) == dict(dimension=3, octaves=3.0,
                                                           lacunarity=2.0, gain=0.25)
    write(tmp_path, "Child", "InheritsFrom = Family\nOctaves = 5\n")
    assert qormox.preset("Child", folder=str(tmp_path))["octaves"] == 5.0
    # Back to the shipped presets.
    assert qormox.preset("WhiteMarble")["octaves"] == 14.0


@pytest.mark.parametrize("name, text, message", [
    ("Bad", "InheritsFrom = Family\nOctaves = 3x\n", "Octaves = '3x'"),
    ("Bad", "InheritsFrom = Family\nDimension = 4\n", "Dimension = '4'"),
    ("Bad", "Octaves = 3\n", "names a Texture"),
    ("Bad", "Texture = ramp\n", "no function"),
])
def test_a_bad_preset_raises_a_preset_error(tmp_path, name, text, message):
    write(tmp_path, "Family", "Texture = fbm\n")
    write(tmp_path, name, text)
    with pytest.raises(qormox.PresetError, match=message):
        qormox.preset(name, folder=tmp_path)


@pytest.mark.parametrize("name, message", [
    ("NoSuchPreset", "unknown preset 'NoSuchPreset'"),
    # A path is read as moxpreview reads --preset PATH: a catalog file and its folder.
    ("../no/such/folder", "presets folder ../no/such: No such file or directory"),
    ("", "bad preset name"),
    (42, "bad preset name"),
])
def test_an_unknown_preset_says_so(name, message):
    with pytest.raises(qormox.PresetError, match=message):
        qormox.preset(name)


def test_every_lane_path_can_be_chosen_and_best_returns(each_path):
    assert "plain" in each_path
    for path in each_path:
        assert qormox.set_batch_path(path) == path
        assert qormox.batch_path() == path
    best = qormox.set_batch_path("best")
    assert best == qormox.batch_path() and best in each_path


@pytest.mark.parametrize("call, error, message", [
    (lambda: qormox.fbm(np.array(["a"]), 0, 0), TypeError, "cannot be cast to float32"),
    (lambda: qormox.fbm(np.ones(3, np.complex64), 0, 0), TypeError, "cannot be cast"),
    (lambda: qormox.fbm(np.ones(3), np.ones(4), 0), ValueError, "do not broadcast"),
    (lambda: qormox.fbm(x, 0), TypeError, "takes the coordinates x, y, z"),
    (lambda: qormox.chessboard(x, 0, 0), TypeError, "takes the coordinates x, y"),
    (lambda: qormox.fbm(x, 0, 0, dimension=4), ValueError, "dimension must be from 1 to 3"),
    (lambda: qormox.fbm(x, 0, 0, dimension=0), ValueError, "dimension must be from 1 to 3"),
    (lambda: qormox.fbm(x, 0, 0, dimension=2.5), TypeError, "dimension must be an integer"),
    (lambda: qormox.fbm(x, 0, 0, octave=3), TypeError, "unexpected keyword argument 'octave'"),
    # Numbers alone take the single call, which hands what it does not read to the array form.
    (lambda: qormox.fbm(0.5, 0, 0, octave=3), TypeError, "unexpected keyword argument 'octave'"),
    (lambda: qormox.fbm(0.5, 0, 0, dimension=4), ValueError, "dimension must be from 1 to 3"),
    (lambda: qormox.fbm(0.5, 0), TypeError, "takes the coordinates x, y, z"),
    (lambda: qormox.fbm(0.5, 0, 0, threads=0), ValueError, "threads must be from 1"),
    (lambda: qormox.fbm("0.5", 0, 0), TypeError, "cannot be cast to float32"),
    (lambda: qormox.fbm(x, 0, 0, gain="0.5"), TypeError, "gain must be a number"),
    (lambda: qormox.marble(x, 0, 0, color0=(1, 2)), ValueError, "three numbers"),
    (lambda: qormox.marble(x, 0, 0, color0=1), TypeError, "colour"),
    (lambda: qormox.vein(x, 0, 0, direction="w"), ValueError, "'x', 'y' or 'z'"),
    (lambda: qormox.rock(x, 0, 0, turbulence=2), TypeError, "True or False"),
    (lambda: qormox.fbm(x, 0, 0, threads=0), ValueError, "threads must be from 1"),
    (lambda: qormox.fbm(x, 0, 0, threads=1.5), TypeError, "threads must be an integer"),
    (lambda: qormox.fbm_grid(width=-1, height=2), ValueError, "width must be from 0"),
    (lambda: qormox.fbm_grid(width=2, height=2**31), ValueError, "height must be from 0"),
    (lambda: qormox.fbm_grid(width=2, height=3, row=2**31 - 2), ValueError, r"row \+ height"),
    (lambda: qormox.fbm_grid(width=2.0, height=2), TypeError, "width must be an integer"),
    (lambda: qormox.fbm_grid(width=2, height=2, x0="a"), TypeError, "x0 must be a number"),
    (lambda: qormox.set_batch_path("mmx"), ValueError, "unknown batch path"),
    (lambda: qormox.fbm(x, 0, 0, out=np.empty(999, np.float32)), ValueError, "out must be"),
    (lambda: qormox.fbm(x, 0, 0, out=np.empty(1000)), ValueError, "out must be"),
    (lambda: qormox.fbm(x, 0, 0, out=x), ValueError, "must not overlap"),
    (lambda: qormox.fbm(x, 0, 0, out=[0.0] * 1000), TypeError, "out must be a NumPy array"),
    (lambda: qormox.rock_grid(width=3, height=2, out=np.empty((2, 3), np.float32)), ValueError,
     r"shape \(2, 3, 3\)"),
    (lambda: qormox.set_batch_path(1), TypeError, "must be a name"),
    # Sizes past what an array can hold.
    (lambda: qormox.fbm(np.broadcast_to(np.float32(0), (2**62,)), 0, 0), ValueError, "too big"),
    (lambda: qormox.fbm_grid(width=2**31 - 1, height=2**31 - 1), ValueError, "too big"),
])
def test_bad_input_raises_a_clear_exception(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_an_unavailable_path_is_refused():
    missing = {"plain", "sse2", "avx2", "avx512", "avx512vbmi", "neon"} - set(qormox.batch_paths())
    for path in missing:
        with pytest.raises(ValueError, match="not available"):
            qormox.set_batch_path(path)


def test_nan_inf_and_empty_inputs_and_parameters_give_results_not_crashes():
    special = np.array([np.nan, np.inf, -np.inf, 0.0], np.float32)
    for name in qormox._textures.TEXTURES:
        function = getattr(qormox, name)
        planar = qormox._textures.TEXTURES[name].planar
        args = (special, special) if planar else (special, special, special)
        assert function(*args).shape[0] == 4
        assert function(*(a[:0] for a in args)).shape[0] == 0
    for value in (np.nan, np.inf, -np.inf, 1e30, -5.0):
        assert qormox.fbm(x, 0, 0, octaves=value, lacunarity=value, gain=value).shape == x.shape
        assert qormox.marble(x, 0, 0, fade_size=value, position2=value).shape == (1000, 3)
        assert qormox.chessboard(x, 0, tile_size_x=value, blur=value).shape == (1000, 3)


def test_a_call_releases_the_gil():
    big = np.linspace(0.0, 100.0, 4_000_000, dtype=np.float32)
    done = threading.Event()
    worker = threading.Thread(target=lambda: (qormox.fbm(big, 0.5, 0.5, octaves=8, threads=1),
                                              done.set()))
    spins = 0
    worker.start()
    while not done.is_set():
        spins += 1
    worker.join()
    # With the GIL held for the whole call, this thread would barely run.
    assert spins > 10_000


def test_non_contiguous_and_cast_inputs_are_copied_not_changed():
    a = np.arange(20, dtype=np.float64).reshape(4, 5)[:, ::2]
    before = a.copy()
    out = qormox.gnoise(a, a.T.T, 0.5)
    assert out.shape == (4, 3) and out.dtype == np.float32
    assert (a == before).all()


def test_out_receives_the_result():
    out = np.full((2, 1000, 3), np.nan, np.float32)
    assert qormox.marble(x, [[0.5], [0.7]], 0.1, out=out) is out
    assert_same_bits(out, expected("marble", x, [[0.5], [0.7]], 0.1))
    grid = np.empty((4, 5), np.float32)
    assert qormox.fbm_grid(width=5, height=4, out=grid) is grid
    assert_same_bits(grid, qormox.fbm_grid(width=5, height=4))


def moxpreview(tmp_path, *arguments):
    import os
    import subprocess
    program = os.environ.get("MOXPREVIEW")
    if not program:
        pytest.skip("moxpreview is not built")
    env = dict(os.environ, XDG_DATA_HOME=str(tmp_path / "data"), HOME=str(tmp_path))
    subprocess.run([program, "render", *arguments], check=True, env=env, capture_output=True)


def read_pfm(path):
    """A PFM's floats as (height, width, 3), top row first."""
    data = path.read_bytes()
    kind, size, scale, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    assert kind == b"PF" and float(scale) < 0
    return np.frombuffer(pixels, "<f4").reshape(height, width, 3)[::-1]


@pytest.mark.parametrize("texture, options", [
    ("fbm", [[], ["--depth", "16"], ["--encoding", "linear"], ["--format", "exr"],
             ["--format", "exr", "--exr-compression", "zip"], ["--format", "pfm"]]),
    ("marble", [[], ["--depth", "16", "--encoding", "linear"], ["--format", "exr"]]),
])
def test_write_image_writes_the_tools_bytes_for_the_same_pixels(tmp_path, texture, options):
    view = [texture, "--size", "37x21", "--region", "-3,-2,5,4"]
    moxpreview(tmp_path, *view, "-o", str(tmp_path / "pixels.pfm"))
    pixels = read_pfm(tmp_path / "pixels.pfm")
    # A scalar texture as a grid gives one value a pixel.
    if texture == "fbm":
        pixels = pixels[..., 0]
    for k, option in enumerate(options):
        form = dict(zip(option[::2], option[1::2]))
        extension = form.get("--format", "png")
        theirs, ours = tmp_path / f"theirs{k}.{extension}", tmp_path / f"ours{k}.{extension}"
        moxpreview(tmp_path, *view, "-o", str(theirs), *option)
        qormox.write_image(ours, pixels, depth=int(form.get("--depth", 8)),
                           encoding=form.get("--encoding", "srgb"),
                           compression=form.get("--exr-compression", "none"), threads=3)
        assert ours.read_bytes() == theirs.read_bytes(), option


def test_write_image_keeps_every_float_and_refuses_what_it_cannot_write(tmp_path):
    pixels = np.array([[[np.nan, -1.0, 7.0], [1e-45, -0.0, np.inf]]], np.float32)
    qormox.write_image(tmp_path / "a.PFM", pixels)
    assert_same_bits(read_pfm(tmp_path / "a.PFM"), pixels)
    for call, error, message in [
        (lambda: qormox.write_image(tmp_path / "a.tif", pixels), ValueError, "give format="),
        (lambda: qormox.write_image(tmp_path / "a", pixels, format="gif"), ValueError,
         "format must be png, pfm or exr"),
        (lambda: qormox.write_image(tmp_path / "a.png", pixels, depth=12), ValueError,
         "depth must be"),
        (lambda: qormox.write_image(tmp_path / "a.exr", pixels, compression="lzw"), ValueError,
         "compression must be one of none, rle"),
        (lambda: qormox.write_image(tmp_path / "a.png", pixels[..., :2]), ValueError,
         r"\(height, width, 3\)"),
        (lambda: qormox.write_image(tmp_path / "a.png", np.zeros((0, 4))), ValueError,
         "at least one pixel"),
        (lambda: qormox.write_image(tmp_path / "a.png", pixels.astype(complex)), TypeError,
         "cannot be cast"),
        (lambda: qormox.write_image(tmp_path / "none" / "a.png", pixels), OSError,
         "cannot write"),
    ]:
        with pytest.raises(error, match=message):
            call()


def test_python_defaults_are_moxpreviews_by_construction():
    described = {t["name"]: t for t in qormox._qormox.textures()}
    assert set(described) == set(qormox._textures.TEXTURES)
    for name, texture in qormox._textures.TEXTURES.items():
        defaults = {p["name"]: p["default"] for p in described[name]["parameters"]}
        signature = inspect.signature(getattr(qormox, name)).parameters
        assert [p.name for p in texture.params] == list(defaults), name
        for p in texture.params:
            # The same float32 (or value), whatever decimal the signature shows.
            assert np.array_equal(np.float32(signature[p.name].default), np.float32(defaults[p.name])) \
                if p.kind in ("scalar", "color") else signature[p.name].default == defaults[p.name], \
                (name, p.name)


def test_a_preset_is_refused_as_moxpreview_refuses_it_and_found_where_it_looks(tmp_path,
                                                                             monkeypatch):
    write(tmp_path, "Family", "Texture = rock\n")
    write(tmp_path, "Typo", "InheritsFrom = Family\n# a comment\nFadeSise = 3\n")
    with pytest.raises(qormox.PresetError, match=r"Typo\.rsc:3: unknown key 'FadeSise' \(did you mean 'FadeSize'\?\)"):
        qormox.preset("Typo", folder=tmp_path)
    # A catalog file by its path; a given folder's preset may inherit from an installed one.
    write(tmp_path, "Mine", "InheritsFrom = WhiteMarble\nGain = 0.25\n")
    assert qormox.preset(tmp_path / "Mine.rsc")["gain"] == 0.25
    assert qormox.preset("Mine", folder=tmp_path)["octaves"] == qormox.preset("WhiteMarble")["octaves"]
    # The per-user folder, searched after the installed one, may inherit from it.
    user = tmp_path / "data" / "QORMoxShaders" / "presets"
    user.mkdir(parents=True)
    write(user, "Rosy", "InheritsFrom = WhiteMarble\nOctaves = 3\n")
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "data"))
    assert qormox.user_presets_folder() == str(user)
    assert qormox.preset_texture("Rosy") == "marble"
    rosy = qormox.preset("Rosy")
    assert rosy["octaves"] == 3.0 and rosy["position1"] == qormox.preset("WhiteMarble")["position1"]


@pytest.mark.parametrize("texture", ["fbm", "marble", "vein_alternate"])
def test_a_grid_by_default_shows_what_moxpreview_shows(tmp_path, texture):
    preview = qormox._textures.TEXTURES[texture].preview
    moxpreview(tmp_path, preview, "--size", "96x64", "-o", str(tmp_path / "view.pfm"))
    shown = read_pfm(tmp_path / "view.pfm")
    grid = getattr(qormox, texture + "_grid")(width=96, height=64)
    if texture == "fbm":
        shown = shown[..., 0]
    # The same points up to the rounding of their sums: near values, never a flat image.
    assert grid.std() > 0.02
    np.testing.assert_allclose(grid, shown, rtol=0, atol=1e-4)


def test_a_lazy_grid_takes_the_default_view_of_the_whole_grid():
    lazy = qormox.dask.fbm_grid(width=300, height=200, chunks=(64, 128))
    assert_same_bits(lazy.compute(scheduler="synchronous"), qormox.fbm_grid(width=300, height=200))


def test_the_functions_pickle_by_name_as_dask_sends_them():
    import pickle
    for name in qormox._textures.TEXTURES:
        for function in (getattr(qormox, name), getattr(qormox, name + "_grid")):
            assert pickle.loads(pickle.dumps(function)) is function, name
            assert function.__qualname__ == function.__name__ and function.__module__ == "qormox"
