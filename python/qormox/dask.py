"""Lazy grids of any size on Dask, and bakes to Zarr chunk by chunk.

qormox.dask.fbm_grid(width=..., height=..., chunks=(rows, columns), ...) and
the same for every texture give a lazy dask.array of the grid of
qormox.fbm_grid with the same arguments. Each chunk is the window of its own
region (its first column and row within the whole grid), so the assembled
array equals the one-call result bit for bit, whatever the chunks.

to_zarr(array, path) writes such an array chunk by chunk: a worker holds the
chunks it computes and nothing more.
"""

import dask.array as da
import numpy as np

import qormox
from ._parameters import TEXTURES

__all__ = [t.name + "_grid" for t in TEXTURES.values()] + ["to_zarr"]


def _chunks(chunks, width, height):
    if isinstance(chunks, int):
        chunks = (chunks, chunks)
    try:
        rows, columns = chunks
    except (TypeError, ValueError):
        raise ValueError(f"chunks must be (rows, columns), not {chunks!r}") from None
    return da.core.normalize_chunks((rows, columns), (height, width), dtype=np.float32)


def _grid_function(texture):
    name = texture.name + "_grid"
    grid = getattr(qormox, name)

    def block(*, block_info=None, column, row, arguments):
        (r0, r1), (c0, c1) = block_info[None]["array-location"][:2]
        # One thread a chunk: the workers already run chunks side by side.
        return grid(width=c1 - c0, height=r1 - r0, column=column + c0, row=row + r0, threads=1,
                    **arguments)

    def function(*, width, height, chunks=(1024, 1024), column=0, row=0, **arguments):
        if "out" in arguments:
            raise TypeError(f"{name}(): a lazy grid takes no out= (each chunk is a new array)")
        # One thread a chunk, whatever is asked: the workers run chunks side by side.
        arguments.pop("threads", None)
        # Checks every argument now, on a window of no points, not in a worker later.
        grid(width=0, height=0, column=column, row=row, **arguments)
        if not (isinstance(width, int) and isinstance(height, int)) or width < 0 or height < 0:
            raise ValueError(f"{name}(): width and height must be integers 0 or more")
        rows, columns = _chunks(chunks, width, height)
        blocks = (rows, columns, (3,)) if texture.color else (rows, columns)
        return da.map_blocks(block, dtype=np.float32, chunks=blocks,
                             meta=np.empty((0,) * len(blocks), dtype=np.float32),
                             name=f"qormox-{name}-" + da.core.tokenize(
                                 width, height, blocks, column, row, sorted(arguments.items())),
                             column=column, row=row, arguments=arguments)

    function.__name__ = function.__qualname__ = name
    function.__doc__ = (
        f"A lazy dask.array of qormox.{name}(width=..., height=..., ...): the same arguments, "
        f"and chunks=(rows, columns) (default 1024 x 1024), each chunk computed by the grid "
        f"form of its own window, so the whole equals the one call bit for bit.\n\n"
        f"{grid.__doc__}")
    return function


for _texture in TEXTURES.values():
    globals()[_texture.name + "_grid"] = _grid_function(_texture)
del _texture


def to_zarr(array, path, overwrite=False, compute=True, **kwargs):
    """Writes the lazy `array` to the Zarr store at `path`, one Zarr chunk per
    dask chunk, each written by the worker that computed it (dask.array.to_zarr).
    Memory per worker stays at the chunks in flight, whatever the array's size."""
    return da.to_zarr(array, path, overwrite=overwrite, compute=compute, **kwargs)
