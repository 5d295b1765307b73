"""Benchmarks of the Python package qormox (not a test: it prints figures).

  PYTHONPATH=build/test/lib/python3/dist-packages /usr/bin/python3 bench/python/bench_qormox.py
      [--quick] [--bake-size 32768] [--chunk 2048] [--workers 1,2,4,8] [--store DIR]

1. Per sample at 1M points on one thread: qormox.fbm (Fbm 8) against the C++
   batch call FbmBatch on the same arrays (called through ctypes, one call),
   and qormox.gnoise against GNoiseBatch; best of several repetitions.
2. python3-noise's pnoise3/snoise3 per point, through a Python loop and
   numpy.vectorize (on a sample of the points), against qormox per point.
3. Single calls with Python floats, one point a call in a Python loop:
   qormox.gnoise(x, y, z) against noise.pnoise3(x, y, z), and
   qormox.fbm(x, y, z, octaves=8) against noise.pnoise3(x, y, z, octaves=8),
   both in this process, interleaved, best of several repetitions.
4. A size x size Fbm 8 grid baked to Zarr on a dask.distributed LocalCluster
   of 1, 2, 4, 8 worker processes (one thread each, on loopback): seconds,
   points per second, scaling against one worker, and each worker's peak
   resident memory (its process's ru_maxrss).

Numbers vary with the machine's load; pin with taskset and compare rows of
one run.
"""

import argparse
import ctypes
import os
import resource
import shutil
import sys
import tempfile
import time

import numpy as np

import qormox
import qormox.dask


def best_of(repeat, f):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def library():
    """libQORMoxShaders as the extension module loaded it."""
    extension = qormox._qormox.__file__
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if "libQORMoxShaders.so" in path:
                return ctypes.CDLL(path)
    raise RuntimeError(f"libQORMoxShaders is not loaded beside {extension}")


class FractalParameters(ctypes.Structure):
    _fields_ = [("dimension", ctypes.c_int), ("octaves", ctypes.c_float),
                ("lacunarity", ctypes.c_float), ("gain", ctypes.c_float)]


def bench_against_cpp(n, repeat):
    lib = library()
    floats = ctypes.POINTER(ctypes.c_float)
    fbm = lib._Z8FbmBatchRK20QORFractalParametersPKfS3_S3_iPf
    fbm.argtypes = [ctypes.POINTER(FractalParameters), floats, floats, floats, ctypes.c_int, floats]
    gnoise = lib._Z11GNoiseBatchiPKfS0_S0_iPf
    gnoise.argtypes = [ctypes.c_int, floats, floats, floats, ctypes.c_int, floats]
    rng = np.random.default_rng(1)
    x, y, z = (rng.random((3, n)) * 64).astype(np.float32)
    out = np.empty(n, np.float32)
    ptr = lambda a: a.ctypes.data_as(floats)
    p = FractalParameters(3, 8.0, 2.0, 0.5)
    rows = []
    cpp = best_of(repeat, lambda: fbm(ctypes.byref(p), ptr(x), ptr(y), ptr(z), n, ptr(out)))
    py = best_of(repeat, lambda: qormox.fbm(x, y, z, octaves=8, lacunarity=2, gain=0.5,
                                            threads=1))
    bcast = best_of(repeat, lambda: qormox.fbm(x, 0.7, 0.1, octaves=8, lacunarity=2, gain=0.5,
                                               threads=1))
    reuse = np.empty(n, np.float32)
    into = best_of(repeat, lambda: qormox.fbm(x, y, z, octaves=8, lacunarity=2, gain=0.5,
                                              threads=1, out=reuse))
    rows.append(("Fbm 8, three arrays", cpp, py))
    rows.append(("Fbm 8, three arrays, out= reused", cpp, into))
    rows.append(("Fbm 8, x array, y and z scalars", cpp, bcast))
    cpp = best_of(repeat, lambda: gnoise(3, ptr(x), ptr(y), ptr(z), n, ptr(out)))
    py = best_of(repeat, lambda: qormox.gnoise(x, y, z, dimension=3, threads=1))
    rows.append(("GNoise 3D, three arrays", cpp, py))
    print(f"\n1. qormox against the C++ batch call, {n} points, one thread, "
          f"path {qormox.batch_path()}")
    print(f"   {'call':34} {'C++ ns/pt':>10} {'Python ns/pt':>13} {'ratio':>7}")
    for what, c, p_ in rows:
        print(f"   {what:34} {c / n * 1e9:10.2f} {p_ / n * 1e9:13.2f} {p_ / c:7.3f}")
    threads = qormox.default_threads()
    t = best_of(repeat, lambda: qormox.fbm(x, y, z, octaves=8, lacunarity=2, gain=0.5))
    print(f"   Fbm 8 on {threads} threads (the default): {t / n * 1e9:.2f} ns/pt")


def bench_against_noise(n, sample, repeat):
    try:
        import noise
    except ImportError:
        print("\n2. python3-noise is not installed: skipped")
        return
    rng = np.random.default_rng(2)
    x, y, z = (rng.random((3, sample)) * 64).astype(np.float32)
    xs, ys, zs = x.tolist(), y.tolist(), z.tolist()
    print(f"\n2. python3-noise per point ({sample} points) against qormox ({n} points, one thread)")
    print(f"   {'call':46} {'ns/pt':>9} {'qormox ns/pt':>13} {'ratio':>8}")
    big = [(rng.random((3, n)) * 64).astype(np.float32)]
    q1 = best_of(repeat, lambda: qormox.gnoise(*big[0], threads=1)) / n
    q8 = best_of(repeat, lambda: qormox.fbm(*big[0], octaves=8, lacunarity=2, gain=0.5,
                                            threads=1)) / n
    cases = []
    for octaves, ours in ((1, q1), (8, q8)):
        for name in ("pnoise3", "snoise3"):
            f = getattr(noise, name)
            loop = best_of(2, lambda: [f(a, b, c, octaves) for a, b, c in zip(xs, ys, zs)])
            vec = np.vectorize(lambda a, b, c: f(a, b, c, octaves), otypes=[np.float32])
            vectorized = best_of(2, lambda: vec(x, y, z))
            cases.append((f"{name}, {octaves} octave{'s' if octaves > 1 else ''}, Python loop",
                          loop / sample, ours))
            cases.append((f"{name}, {octaves} octave{'s' if octaves > 1 else ''}, "
                           "numpy.vectorize", vectorized / sample, ours))
    for what, theirs, ours in cases:
        print(f"   {what:46} {theirs * 1e9:9.1f} {ours * 1e9:13.2f} {theirs / ours:7.1f}x")
    print("   (1 octave against qormox.gnoise, 8 octaves against qormox.fbm octaves=8)")


def bench_single_calls(sample, repeat):
    try:
        import noise
    except ImportError:
        print("\n3. python3-noise is not installed: skipped")
        return
    rng = np.random.default_rng(3)
    points = [tuple(p) for p in (rng.random((sample, 3)) * 64).tolist()]
    gnoise, fbm, pnoise3 = qormox.gnoise, qormox.fbm, noise.pnoise3
    pairs = [
        ("gnoise(x, y, z) / pnoise3(x, y, z)",
         lambda: [gnoise(x, y, z) for x, y, z in points],
         lambda: [pnoise3(x, y, z) for x, y, z in points]),
        ("fbm(x, y, z, octaves=8) / pnoise3(x, y, z, octaves=8)",
         lambda: [fbm(x, y, z, octaves=8) for x, y, z in points],
         lambda: [pnoise3(x, y, z, octaves=8) for x, y, z in points]),
    ]
    print(f"\n3. Single calls with Python floats, {sample} calls in a Python loop")
    print(f"   {'calls':54} {'qormox ns':>10} {'noise ns':>9} {'ratio':>7}")
    for what, ours, theirs in pairs:
        o, t = [], []
        for _ in range(repeat):
            o.append(best_of(1, ours))
            t.append(best_of(1, theirs))
        o, t = min(o) / sample, min(t) / sample
        print(f"   {what:54} {o * 1e9:10.1f} {t * 1e9:9.1f} {o / t:7.2f}")


def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def bench_bake(size, chunk, workers, store):
    from dask.distributed import Client, LocalCluster

    points = size * size
    chunk_mb = chunk * chunk * 4 / 2**20
    print(f"\n4. {size} x {size} Fbm 8 baked to Zarr, chunks {chunk} x {chunk} "
          f"({chunk_mb:.0f} MB), store in {store}")
    print(f"   {'workers':>7} {'seconds':>8} {'Mpt/s':>8} {'scaling':>8} {'efficiency':>10} "
          f"{'peak MB/worker':>15}")
    first = None
    for count in workers:
        path = os.path.join(store, f"bake-{count}.zarr")
        shutil.rmtree(path, ignore_errors=True)
        with LocalCluster(n_workers=count, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address=None, silence_logs=40,
                          memory_limit=0) as cluster, Client(cluster) as client:
            lazy = qormox.dask.fbm_grid(width=size, height=size, chunks=(chunk, chunk), x0=0.0,
                                        y0=0.0, z0=0.5, dx=1 / 1024, dy=1 / 1024, octaves=8,
                                        lacunarity=2, gain=0.5)
            start = time.perf_counter()
            qormox.dask.to_zarr(lazy, path, overwrite=True)
            seconds = time.perf_counter() - start
            peaks = list(client.run(peak_rss_mb).values())
        shutil.rmtree(path, ignore_errors=True)
        rate = points / seconds
        first = first or rate
        scaling = rate / first
        print(f"   {count:7d} {seconds:8.1f} {rate / 1e6:8.1f} {scaling:8.2f} "
              f"{scaling / count:10.2f} {max(peaks):15.0f}")
    print(f"   peak MB/worker: the largest worker's ru_maxrss; bound asked: 4 chunks + 200 MB = "
          f"{4 * chunk_mb + 200:.0f} MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="small sizes, for a try run")
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--bake-size", type=int, default=32768)
    parser.add_argument("--chunk", type=int, default=2048)
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--store", default=None, help="folder for the Zarr bakes (a temporary one)")
    parser.add_argument("--skip", default="", help="comma-separated parts to skip: cpp,noise,single,bake")
    args = parser.parse_args()
    if args.quick:
        args.points, args.bake_size, args.chunk = 100_000, 4096, 1024
    skip = set(filter(None, args.skip.split(",")))
    print(f"qormox from {os.path.dirname(qormox.__file__)}; Python {sys.version.split()[0]}, "
          f"NumPy {np.__version__}; {os.cpu_count()} cores, load average "
          f"{', '.join(f'{v:.1f}' for v in os.getloadavg())}")
    if "cpp" not in skip:
        bench_against_cpp(args.points, repeat=7)
    if "noise" not in skip:
        bench_against_noise(args.points, sample=min(args.points, 100_000), repeat=5)
    if "single" not in skip:
        bench_single_calls(sample=min(args.points, 100_000), repeat=7)
    if "bake" not in skip:
        store = args.store or tempfile.mkdtemp(prefix="qormox-bake-")
        try:
            bench_bake(args.bake_size, args.chunk, [int(w) for w in args.workers.split(",")],
                       store)
        finally:
            if args.store is None:
                shutil.rmtree(store, ignore_errors=True)


if __name__ == "__main__":
    main()
