"""Lazy grids of any size on Dask, and bakes to Zarr chunk by chunk.

qormox.dask.fbm_grid(width=..., height=..., chunks=(rows, columns), ...) and
the same for every texture give a lazy dask.array of the grid of
qormox.fbm_grid with the same arguments. Each chunk is the window of its own
region (its first column and row within the whole grid), so the assembled
array equals the one-call result bit for bit, whatever the chunks.

to_zarr(array, path) writes such an array chunk by chunk: a worker holds the
chunks it computes and nothing more.

Every argument is checked when the lazy array is made, as the one-call form
checks it, so that no worker meets a bad one later.
"""

import math
import numbers

try:
    import dask.array as da
except ModuleNotFoundError as missing:
    raise ModuleNotFoundError(
        "qormox.dask needs Dask, its distributed scheduler and Zarr: on Debian, "
        "apt install python3-dask python3-distributed python3-zarr", name=missing.name) from missing
import numpy as np

import qormox
from ._textures import TEXTURES

__all__ = [t.name + "_grid" for t in TEXTURES.values()] + ["to_zarr"]

_INT32_MAX = 2**31 - 1
# The most chunks a lazy array may have: each costs about 1 KB in the graph
# and a task at compute, so 100,000 is about 100 MB.
MAX_BLOCKS = 100_000


def _positive(value, name, function):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral) or value < 1:
        raise ValueError(f"{function}(): chunks must be (rows, columns) of integers 1 or more, "
                         f"not {name} {value!r}")
    return int(value)


def _fewest_chunk(width, height):
    """The smallest square chunk side that keeps the block count within MAX_BLOCKS."""
    side = max(1, math.isqrt(width * height // MAX_BLOCKS))
    while -(-width // side) * -(-height // side) > MAX_BLOCKS:
        side += max(1, side // 64)
    return side


def _chunks(chunks, width, height, function):
    if isinstance(chunks, numbers.Integral) and not isinstance(chunks, bool):
        chunks = (chunks, chunks)
    try:
        rows, columns = chunks
    except (TypeError, ValueError):
        raise ValueError(f"{function}(): chunks must be (rows, columns), not {chunks!r}") from None
    rows, columns = _positive(rows, "rows", function), _positive(columns, "columns", function)
    blocks = -(-height // rows) * -(-width // columns)
    if blocks > MAX_BLOCKS:
        side = _fewest_chunk(width, height)
        raise ValueError(f"{function}(): chunks of {rows} x {columns} cut a {height} x {width} "
                         f"grid into {blocks} blocks, more than {MAX_BLOCKS}; use chunks of "
                         f"at least ({side}, {side})")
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
        # Checks every argument now, as the one call does, on a window of no
        # points: sizes, window and parameters.
        grid(width=0, height=0, column=column, row=row, **arguments)
        width = qormox._integer(width, "width", name, 0, _INT32_MAX)
        height = qormox._integer(height, "height", name, 0, _INT32_MAX)
        column, row = int(column), int(row)
        # Each chunk is a window whose first column and row are 32-bit.
        if height and row + height - 1 > _INT32_MAX:
            raise ValueError(f"{name}(): row + height - 1 must not pass 2**31 - 1")
        if width and column + width - 1 > _INT32_MAX:
            raise ValueError(f"{name}(): column + width - 1 must not pass 2**31 - 1 (each chunk "
                             f"starts at a column of its own)")
        rows, columns = _chunks(chunks, width, height, name)
        # The default view is the whole grid's, not each chunk's.
        view = ("x0", "y0", "z0", "dx", "dy")
        given = [arguments.get(k) for k in view]
        arguments.update(zip(view, qormox._grid_view(texture, width, height, *given, name)))
        blocks = (rows, columns, (3,)) if texture.color else (rows, columns)
        return da.map_blocks(block, dtype=np.float32, chunks=blocks,
                             meta=np.empty((0,) * len(blocks), dtype=np.float32),
                             name=f"qormox-{name}-" + da.core.tokenize(
                                 width, height, blocks, column, row, sorted(arguments.items())),
                             column=column, row=row, arguments=arguments)

    function.__name__ = function.__qualname__ = name
    function.__doc__ = (
        f"A lazy dask.array of qormox.{name}(width=..., height=..., ...): the same keyword "
        f"arguments but threads= (each chunk takes one thread; the workers run chunks side by "
        f"side) and out= (each chunk is a new array), plus chunks=(rows, columns) or one "
        f"integer for square chunks, each 1 or more (default 1024 x 1024), at most "
        f"{MAX_BLOCKS} chunks in all. Each chunk is computed by the grid form of its own "
        f"window, so the whole equals the one call bit for bit; as each window starts at a "
        f"32-bit column and row, column + width - 1 and row + height - 1 must not pass "
        f"2**31 - 1. Every argument is checked here, not in a worker.\n\n{grid.__doc__}")
    return function


for _texture in TEXTURES.values():
    globals()[_texture.name + "_grid"] = _grid_function(_texture)
del _texture


def to_zarr(array, path, overwrite=False, compute=True, **kwargs):
    """Writes the lazy `array` (a dask.array, such as one of this module's grids) to the Zarr
    store at `path`, one Zarr chunk per dask chunk, each written by the worker that computed
    it (dask.array.to_zarr). Memory per worker stays at the chunks in flight, whatever the
    array's size. A store that already holds an array is replaced only with overwrite=True."""
    if not isinstance(array, da.Array):
        raise TypeError(f"to_zarr() writes a dask array (from qormox.dask.<texture>_grid), not "
                        f"{type(array).__name__}; for a NumPy array use zarr.save(path, array)")
    import zarr.errors
    try:
        return da.to_zarr(array, path, overwrite=overwrite, compute=compute, **kwargs)
    except zarr.errors.ContainsArrayError:
        raise FileExistsError(f"to_zarr(): {path} already holds a Zarr array; pass "
                              f"overwrite=True to replace it") from None
