// The JavaScript module over qormox.wasm: parameters reach the library by
// name, the grid and batch forms agree bit for bit on every lane path, and
// bad arguments are refused with an error that names them. Run with
// QORMOX_PACKAGE set to the built package folder: node --test qormox.test.mjs
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const { load } = await import(pathToFileURL(join(process.env.QORMOX_PACKAGE, 'qormox.mjs')));
const qormox = await load();

const bits = (a) => new Uint32Array(a.buffer, a.byteOffset, a.length);
// Every NaN as one: the library defines when a result is NaN, not which.
const canonical = (a) => Array.from(bits(a), (b, k) => (Number.isNaN(a[k]) ? 0x7fc00000 : b));
const sameBits = (a, b, message) => assert.deepEqual(canonical(a), canonical(b), message);

// Points of a grid by its rule: origins and steps as floats, each sum in
// double, rounded once to float.
function gridPoints(g) {
  const n = g.width * g.height;
  const f = Math.fround;
  const x = new Float32Array(n), y = new Float32Array(n), z = new Float32Array(n).fill(g.z0 ?? 0);
  for (let row = 0; row < g.height; row++)
    for (let column = 0; column < g.width; column++) {
      x[row * g.width + column] = f(g.x0) + column * f(g.dx);
      y[row * g.width + column] = f(g.y0) + row * f(g.dy);
    }
  return { x, y, z };
}

const call = (texture, { x, y, z }, params) =>
  texture.readsZ ? qormox[texture.name](x, y, z, params) : qormox[texture.name](x, y, params);

// Points inside and outside the lattice: NaN, infinities, huge and negative.
const odd = [NaN, Infinity, -Infinity, 3e9, -3e9, -0, 0, -0.5, 1e-40, 2 ** 31, 255.99998];
function mixedPoints(n, { finite = false } = {}) {
  const x = new Float32Array(n), y = new Float32Array(n), z = new Float32Array(n);
  for (let k = 0; k < n; k++) {
    x[k] = k % 7 === 0 && !finite ? odd[k % odd.length] : (k * 0.731) % 9 - 4.5;
    y[k] = (k * 1.37) % 5 - 2;
    z[k] = k % 11 === 0 && !finite ? odd[(k + 3) % odd.length] : (k * 0.113) % 3;
  }
  return { x, y, z };
}

test('every texture of the description is a function with a grid form', () => {
  assert.equal(qormox.textures.length, 9);
  for (const t of qormox.textures) {
    assert.equal(typeof qormox[t.name], 'function', t.name);
    assert.equal(typeof qormox[t.name].grid, 'function', t.name);
  }
});

test('omitted parameters take the defaults of the description', () => {
  const points = mixedPoints(37);
  for (const t of qormox.textures) {
    const defaults = Object.fromEntries(t.parameters.map((p) => [p.name, p.default]));
    sameBits(call(t, points, {}), call(t, points, defaults), t.name);
  }
});

// The second is wider than one call's points, so it goes in several windows.
const grids = [
  { x0: -1.25, y0: 2.5, z0: 0.375, dx: 0.0625, dy: -0.125, width: 19, height: 5 },
  { x0: 3, y0: -7, z0: 1.5, dx: 0.001, dy: 0.25, width: 20000, height: 1 },
];

test('the grid form gives the batch form bits at its points, on every path', () => {
  for (const path of qormox.batchPaths()) {
    qormox.setBatchPath(path);
    for (const g of grids)
      for (const t of qormox.textures)
        sameBits(qormox[t.name].grid(g, {}), call(t, gridPoints(g), {}), `${t.name} on ${path}`);
  }
  qormox.setBatchPath('best');
});

test('a window of a grid has the whole grid\'s bits', () => {
  const g = grids[0];
  const window = { column: 3, row: 1, width: 11, height: 3 };
  for (const t of qormox.textures) {
    const whole = qormox[t.name].grid(g, {});
    const part = qormox[t.name].grid(g, {}, window);
    const c = t.channels;
    for (let r = 0; r < window.height; r++) {
      const from = ((window.row + r) * g.width + window.column) * c;
      sameBits(part.subarray(r * window.width * c, (r + 1) * window.width * c),
               whole.subarray(from, from + window.width * c), `${t.name} row ${r}`);
    }
  }
});

test('every path gives the same bits, off the lattice too', () => {
  const points = mixedPoints(1001);
  const params = { octaves: 9.5, lacunarity: 1.9, gain: 0.7 };
  for (const name of ['fbm', 'turbulence', 'marble', 'vein']) {
    qormox.setBatchPath('plain');
    const plain = qormox[name](points.x, points.y, points.z, params);
    for (const path of qormox.batchPaths()) {
      qormox.setBatchPath(path);
      sameBits(qormox[name](points.x, points.y, points.z, params), plain, `${name} on ${path}`);
    }
  }
  qormox.setBatchPath('best');
  assert.ok(qormox.batchPaths().includes('simd128'));
});

test('parameters reach the library by name', () => {
  const points = mixedPoints(50, { finite: true });
  const c = [0.125, 0.5, 0.875];
  const everywhere = (out) => {
    for (let k = 0; k < out.length; k++) assert.equal(out[k], Math.fround(c[k % 3]), `channel ${k % 3}`);
  };
  // Rock between one colour and itself; a ramp of five equal keys.
  everywhere(qormox.rock(points.x, points.y, points.z, { color0: c, color1: c }));
  const keys = Object.fromEntries([0, 1, 2, 3, 4].map((k) => [`color${k}`, c]));
  everywhere(qormox.marble(points.x, points.y, points.z, keys));
  // NormalizeGNoise is (GNoise + 1) * 0.5, in floats.
  for (const dimension of [1, 2, 3]) {
    const g = qormox.gnoise(points.x, points.y, points.z, { dimension });
    const expected = g.map((v) => Math.fround(Math.fround(v + 1) * 0.5));
    sameBits(qormox.normalizeGnoise(points.x, points.y, points.z, { dimension }), expected);
  }
  // The dimension decides which coordinates count.
  const flat = { ...points, z: new Float32Array(points.z.length).fill(7.25) };
  sameBits(qormox.fbm(points.x, points.y, flat.z, { dimension: 2 }),
           qormox.fbm(points.x, points.y, points.z, { dimension: 2 }));
  assert.notDeepEqual(canonical(qormox.fbm(points.x, points.y, flat.z)),
                      canonical(qormox.fbm(points.x, points.y, points.z)));
});

test('bad arguments are refused with an error that names them', () => {
  const x = new Float32Array(4), y = new Float32Array(4), z = new Float32Array(4);
  const grid = { x0: 0, y0: 0, dx: 1, dy: 1, width: 2, height: 2 };
  const cases = [
    [() => qormox.fbm(x, y, z, { octaves: '8' }), TypeError, /octaves must be a number/],
    [() => qormox.fbm(x, y, z, { dimension: 4 }), RangeError, /dimension must be an integer from 1 to 3/],
    [() => qormox.fbm(x, y, z, { dimension: 1.5 }), TypeError, /dimension must be an integer/],
    [() => qormox.fbm(x, y, z, { octave: 8 }), TypeError, /unknown parameter 'octave'/],
    [() => qormox.fbm(x, y, z, 3), TypeError, /params must be an object/],
    [() => qormox.marble(x, y, z, { turbulence: 1 }), TypeError, /turbulence must be true or false/],
    [() => qormox.marble(x, y, z, { color2: [1, 0] }), RangeError, /color2 must have 3 channels/],
    [() => qormox.marble(x, y, z, { color2: 'red' }), TypeError, /color2 must be a colour/],
    [() => qormox.vein(x, y, z, { direction: 'w' }), RangeError, /direction must be 'x', 'y' or 'z'/],
    [() => qormox.fbm([0, 1, 2, 3], y, z), TypeError, /x must be a Float32Array/],
    [() => qormox.fbm(x, new Float32Array(3), z), RangeError, /y has 3 elements, x 4/],
    [() => qormox.chessboard(x, new Float64Array(4)), TypeError, /y must be a Float32Array/],
    [() => qormox.fbm.grid({ ...grid, width: -1 }), RangeError, /grid.width must be from 0/],
    [() => qormox.fbm.grid({ ...grid, dy: undefined }), TypeError, /grid.dy must be a number/],
    [() => qormox.fbm.grid(grid, {}, { column: 0, row: 0, width: 2 }), TypeError, /window.height must be an integer/],
    [() => qormox.setBatchPath('avx9'), RangeError, /path must be 'best' or one of/],
  ];
  for (const [run, type, message] of cases) assert.throws(run, (e) => e instanceof type && message.test(e.message), String(message));
});
