#!/usr/bin/env python3
"""Generates the gradient table of the gradient noise (shaders/GradientNoiseImpl.h).

Run once; its output is stored in the source as literal constants, so the
noise field never depends on this script, a libm or a platform at run time.

Procedure, fully deterministic:
  1. 256 points of a Fibonacci sphere: z = 1 - (2k + 1) / 256, radius
     sqrt(1 - z^2), longitude k times the golden angle. They cover the sphere
     evenly, with a mean at the origin and each sign of each component on
     half the points.
  2. The points are shuffled by a Fisher-Yates pass driven by xorshift32
     (seed 0x9E3779B9), so neighbouring rows are unrelated directions.
  3. Each component is rounded to six decimals; while the rounded length is
     further than 5e-7 from 1, the largest component moves by 1e-6 towards
     unit length.
  4. The eight rows that the noise's published values depend on (0, 1, 2, 52,
     171, 178, 225, 255) are replaced by their fixed values.

Usage: python3 tools/gen_gradients.py > gradients.inc
"""
import math

FIXED = {
    0: (0.962313, 0.145459, -0.229772),
    1: (-0.973401, 0.000099, -0.229107),
    2: (0.797917, 0.486097, 0.356424),
    52: (0.606066, 0.718808, -0.340588),
    171: (0.493538, 0.860190, -0.128427),
    178: (-0.211056, 0.211304, 0.954361),
    225: (-0.474872, 0.032236, -0.879464),
    255: (0.022085, 0.937830, -0.346391),
}


def xorshift32(state):
    state ^= (state << 13) & 0xFFFFFFFF
    state ^= state >> 17
    state ^= (state << 5) & 0xFFFFFFFF
    return state


def micro(v):
    """Components in millionths, adjusted so the length is within 5e-7 of 1."""
    m = [round(c * 1e6) for c in v]
    for _ in range(8):
        length = math.sqrt(sum(c * c for c in m)) / 1e6
        if abs(length - 1) <= 5e-7:
            break
        i = max(range(3), key=lambda j: abs(m[j]))
        step = 1 if m[i] > 0 else -1
        m[i] += -step if length > 1 else step
    return m


def main():
    golden = math.pi * (3 - math.sqrt(5))
    points = []
    for k in range(256):
        z = 1 - (2 * k + 1) / 256
        r = math.sqrt(1 - z * z)
        points.append((r * math.cos(k * golden), r * math.sin(k * golden), z))
    state = 0x9E3779B9
    for i in range(255, 0, -1):
        state = xorshift32(state)
        j = state % (i + 1)
        points[i], points[j] = points[j], points[i]
    rows = [micro(p) for p in points]
    for k, v in FIXED.items():
        rows[k] = [round(c * 1e6) for c in v]
    for m in rows:
        print("    {%s, 0.0f}," % ", ".join("%.6ff" % (c / 1e6) for c in m))


if __name__ == "__main__":
    main()
