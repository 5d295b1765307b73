"""Lazy grids on a real Dask cluster of worker processes on loopback: the
assembled chunks, and a bake to Zarr read back, equal the one-call grid bit
for bit."""
import numpy as np
import pytest
import zarr
from dask.distributed import Client, LocalCluster

import qormox
import qormox.dask
from conftest import assert_same_bits


@pytest.fixture(scope="module")
def client():
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                           dashboard_address=None, silence_logs=40)
    with cluster, Client(cluster) as c:
        yield c


GRID = dict(x0=0.0, y0=0.0, z0=0.5, dx=1 / 1024, dy=1 / 1024, dimension=3, octaves=8,
            lacunarity=2, gain=0.5)


def test_chunks_on_the_cluster_assemble_to_the_one_call_grid(client):
    one = qormox.fbm_grid(width=1500, height=700, **GRID)
    # Chunks that do not divide the grid, so the edge chunks are smaller.
    lazy = qormox.dask.fbm_grid(width=1500, height=700, chunks=(256, 640), **GRID)
    assert lazy.shape == (700, 1500) and lazy.dtype == np.float32
    assert lazy.numblocks == (3, 3)
    assert_same_bits(client.compute(lazy).result(), one, "fbm")


def test_colour_grids_and_windows_keep_their_bits(client):
    values = qormox.preset("WhiteMarble")
    one = qormox.marble_grid(width=300, height=200, column=50, row=-30, x0=1.0, dx=0.01,
                             dy=-0.01, **values)
    lazy = qormox.dask.marble_grid(width=300, height=200, chunks=(64, 100), column=50, row=-30,
                                   x0=1.0, dx=0.01, dy=-0.01, **values)
    assert lazy.shape == (200, 300, 3)
    assert_same_bits(client.compute(lazy).result(), one, "marble")


def test_a_bake_to_zarr_writes_the_grid_chunk_by_chunk(client, tmp_path):
    lazy = qormox.dask.turbulence_grid(width=800, height=600, chunks=(256, 256), **GRID)
    qormox.dask.to_zarr(lazy, str(tmp_path / "bake.zarr"))
    stored = zarr.open(str(tmp_path / "bake.zarr"), mode="r")
    assert stored.chunks == (256, 256)
    assert_same_bits(stored[:], qormox.turbulence_grid(width=800, height=600, **GRID), "zarr")


def test_bad_arguments_fail_when_the_array_is_made_not_in_a_worker():
    with pytest.raises(ValueError, match="dimension"):
        qormox.dask.fbm_grid(width=10, height=10, dimension=5)
    with pytest.raises(ValueError, match="chunks"):
        qormox.dask.fbm_grid(width=10, height=10, chunks=(1, 2, 3))


@pytest.mark.parametrize("arguments, message", [
    (dict(width=4.0, height=4), "TypeError: width must be an integer"),
    (dict(width=10, height=10, chunks=(0, 16)), r"chunks must be \(rows, columns\) of integers 1"),
    (dict(width=10, height=10, chunks=(4, -1)), "integers 1 or more"),
    (dict(width=2**40, height=1), "width must be from 0 to 2147483647"),
    (dict(width=20, height=1, column=2**31 - 10), r"column \+ width - 1 must not pass"),
    (dict(width=1, height=10, row=2**31 - 5), r"row \+ height - 1 must not pass"),
    (dict(width=2**20, height=2**20, chunks=(64, 64)), r"use chunks of at least \((\d+), \1\)"),
])
def test_what_the_one_call_refuses_is_refused_before_anything_is_built(arguments, message):
    error = TypeError if message.startswith("TypeError: ") else ValueError
    with pytest.raises(error, match=message.removeprefix("TypeError: ")) as raised:
        qormox.dask.fbm_grid(**arguments)
    if "at least" in message:
        side = int(raised.value.args[0].rsplit("(", 1)[1].split(",")[0])
        assert (-(-2**20 // side)) ** 2 <= qormox.dask.MAX_BLOCKS


def test_numpy_integers_are_taken_as_the_one_call_takes_them():
    lazy = qormox.dask.fbm_grid(width=np.int64(40), height=np.int32(30), chunks=np.int16(16),
                                column=np.int64(5), **GRID)
    assert lazy.shape == (30, 40) and lazy.numblocks == (2, 3)


def test_to_zarr_says_what_it_takes_and_how_to_replace_a_store(client, tmp_path):
    store = str(tmp_path / "twice.zarr")
    with pytest.raises(TypeError, match="writes a dask array"):
        qormox.dask.to_zarr(np.zeros((4, 4), np.float32), store)
    lazy = qormox.dask.fbm_grid(width=64, height=32, chunks=32, **GRID)
    qormox.dask.to_zarr(lazy, store)
    with pytest.raises(FileExistsError, match="overwrite=True"):
        qormox.dask.to_zarr(lazy, store)
    qormox.dask.to_zarr(lazy, store, overwrite=True)


def test_without_dask_the_import_names_the_debian_packages(monkeypatch):
    import importlib
    import sys
    for module in ("dask", "dask.array", "qormox.dask"):
        monkeypatch.setitem(sys.modules, module, None)
    monkeypatch.delitem(sys.modules, "qormox.dask")
    with pytest.raises(ModuleNotFoundError,
                       match="python3-dask python3-distributed python3-zarr"):
        importlib.import_module("qormox.dask")
