"""Bake a heightmap to Zarr chunk by chunk, then look at it with matplotlib.

A notebook-like script: each "# %%" cell runs on its own in an editor that
knows cells, or the whole file with
  /usr/bin/python3 python/examples/heightmap.py [--size N] [--output FILE.png]
(--output saves the figure instead of opening a window).
"""

# %% Arguments
import argparse
import os
import tempfile

import matplotlib
import numpy as np

parser = argparse.ArgumentParser()
parser.add_argument("--size", type=int, default=4096, help="heightmap width and height")
parser.add_argument("--output", help="save the figure to this PNG file instead of showing it")
args = parser.parse_args()
if args.output:
    matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (after the back end is chosen)

import qormox  # noqa: E402
import qormox.dask  # noqa: E402
import zarr  # noqa: E402

# %% A lazy heightmap: Fbm of 8 octaves over 8 x 8 units, y up the image
size = args.size
step = 8.0 / size
terrain = dict(x0=0.0, y0=8.0, z0=0.5, dx=step, dy=-step, octaves=8, lacunarity=2, gain=0.5)
lazy = qormox.dask.fbm_grid(width=size, height=size, chunks=(1024, 1024), **terrain)
print(lazy)

# %% Bake it: each chunk is computed and written on its own (dask's default
# threads here; a dask.distributed Client spreads the chunks over workers)
store = os.path.join(tempfile.mkdtemp(prefix="heightmap-"), "heightmap.zarr")
qormox.dask.to_zarr(lazy, store)
height = zarr.open(store, mode="r")
print(f"{store}: {height.shape} {height.dtype}, chunks {height.chunks}")

# %% The baked values are the one-call grid's, bit for bit: check a window
# across chunk edges, computed on its own
c0, r0, n = size // 2 - 100, size // 4 - 100, 200
window = qormox.fbm_grid(width=n, height=n, column=c0, row=r0, **terrain)
assert (height[r0:r0 + n, c0:c0 + n].view(np.uint32) == window.view(np.uint32)).all()

# %% Look at it: a thumbnail of the heightmap, its slope, and a marble preset
# over the same area
thumb = height[:: max(1, size // 512), :: max(1, size // 512)]
slope_y, slope_x = np.gradient(thumb)
marble = qormox.marble_grid(width=512, height=512, x0=0.0, y0=2.0, z0=1.5, dx=2 / 512,
                            dy=-2 / 512, **qormox.preset("WhiteMarble"))
figure, axes = plt.subplots(1, 3, figsize=(12, 4.2), constrained_layout=True)
shown = axes[0].imshow(thumb, cmap="terrain", extent=(0, 8, 0, 8))
figure.colorbar(shown, ax=axes[0], shrink=0.8, label="Fbm")
axes[0].set_title(f"heightmap, {size} x {size}")
axes[1].imshow(np.hypot(slope_x, slope_y), cmap="magma", extent=(0, 8, 0, 8))
axes[1].set_title("slope")
axes[2].imshow(np.clip(marble, 0, 1), extent=(0, 2, 0, 2))
axes[2].set_title('marble_grid(**preset("WhiteMarble"))')
if args.output:
    figure.savefig(args.output, dpi=64)
    print(f"saved {args.output}")
else:
    plt.show()
