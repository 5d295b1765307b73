"""The package's example, run from an installed prefix (the first argument):
the module must come from that prefix and find the libraries and the presets
beside it, without LD_LIBRARY_PATH."""
import os
import sys

import numpy as np
import qormox
import qormox.dask

prefix = os.path.realpath(sys.argv[1])
assert os.path.realpath(qormox.__file__).startswith(prefix + os.sep), qormox.__file__
assert os.path.realpath(qormox.presets_folder()).startswith(prefix + os.sep)

x = np.linspace(0.0, 4.0, 1000, dtype=np.float32)
v = qormox.fbm(x, 0.7, 0.1, dimension=3, octaves=8, lacunarity=2, gain=0.5)   # shape (1000,), float32
assert v.shape == (1000,) and v.dtype == np.float32
grid = dict(x0=0.0, y0=0.0, z0=0.5, dx=1 / 1024, dy=1 / 1024, dimension=3, octaves=8, lacunarity=2, gain=0.5)
one = qormox.fbm_grid(width=4096, height=2048, **grid)                          # shape (2048, 4096)
lazy = qormox.dask.fbm_grid(width=4096, height=2048, chunks=(512, 1024), **grid)
assert (lazy.compute().view(np.uint32) == one.view(np.uint32)).all()
assert qormox.marble(x, 0.7, 0.1, **qormox.preset("WhiteMarble")).shape == (1000, 3)
print("qormox from", os.path.dirname(qormox.__file__), "on", qormox.batch_path())
