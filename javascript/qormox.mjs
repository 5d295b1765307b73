// qormox: the procedural textures of QORMoxShaders in WebAssembly, with the
// same bits as the native library on every target.
//
//   import { load } from './qormox.mjs';
//   const qormox = await load();            // qormox.wasm beside this file
//   const v = qormox.fbm(x, y, z, { octaves: 8 });        // Float32Array
//   const img = qormox.marble.grid({ x0: 0, y0: 0, dx: 1 / 256, dy: 1 / 256,
//                                    width: 256, height: 256 });
//
// Every texture, its parameters, their defaults and their limits come from
// the texture description compiled into qormox.wasm (the one moxpreview and
// the Python module read); this file writes none of them down.

const POINTS_PER_CALL = 16384;

// "fade_size" -> "fadeSize": the description's identifiers in JavaScript's form.
function camelCase(identifier) {
  return identifier.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    return WebAssembly.compile(source);
  }
  const url = source === undefined ? new URL('./qormox.wasm', import.meta.url) : new URL(source);
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`qormox: cannot fetch ${url}: ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The module's imports: the memory-growth notice is nothing to act on (the
// views are made afresh for every copy); anything else would be a library
// call this build should not make.
function importsOf(module) {
  const imports = {};
  for (const { module: space, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    imports[space] ??= {};
    imports[space][name] =
      name === 'emscripten_notify_memory_growth'
        ? () => {}
        : () => {
            throw new Error(`qormox.wasm called the missing import ${space}.${name}`);
          };
  }
  return imports;
}

class Heap {
  constructor(exports) {
    this.exports = exports;
  }
  get f32() {
    return new Float32Array(this.exports.memory.buffer);
  }
  get i32() {
    return new Int32Array(this.exports.memory.buffer);
  }
  text(pointer) {
    const bytes = new Uint8Array(this.exports.memory.buffer);
    let end = pointer;
    while (bytes[end] !== 0) end++;
    return new TextDecoder().decode(bytes.subarray(pointer, end));
  }
  alloc(bytes) {
    const pointer = this.exports.malloc(bytes);
    if (pointer === 0) throw new RangeError(`qormox: cannot allocate ${bytes} bytes`);
    return pointer;
  }
}

function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  return typeof value === 'object' ? (value.constructor?.name ?? 'an object') : typeof value;
}

// The numbers of one parameter's value, or a TypeError / RangeError that
// names the parameter.
function numbersOf(where, parameter, value) {
  const name = `${where}: ${parameter.jsName}`;
  switch (parameter.kind) {
    case 'scalar':
      if (typeof value !== 'number') throw new TypeError(`${name} must be a number, not ${describe(value)}`);
      return [value];
    case 'integer':
      if (typeof value !== 'number' || !Number.isInteger(value)) {
        throw new TypeError(`${name} must be an integer, not ${typeof value === 'number' ? value : describe(value)}`);
      }
      if (value < parameter.min || value > parameter.max) {
        throw new RangeError(`${name} must be an integer from ${parameter.min} to ${parameter.max}, not ${value}`);
      }
      return [value];
    case 'switch':
      if (typeof value !== 'boolean') throw new TypeError(`${name} must be true or false, not ${describe(value)}`);
      return [value ? 1 : 0];
    case 'direction': {
      const index = typeof value === 'string' ? 'xyz'.indexOf(value) : value;
      if (typeof value !== 'string' && typeof value !== 'number') {
        throw new TypeError(`${name} must be 'x', 'y' or 'z', not ${describe(value)}`);
      }
      if (value === '' || !Number.isInteger(index) || index < 0 || index > 2) {
        throw new RangeError(`${name} must be 'x', 'y' or 'z' (or 0, 1, 2), not ${JSON.stringify(value)}`);
      }
      return [index];
    }
    case 'color': {
      if (value === null || typeof value !== 'object' || typeof value.length !== 'number') {
        throw new TypeError(`${name} must be a colour [r, g, b], not ${describe(value)}`);
      }
      if (value.length !== 3) throw new RangeError(`${name} must have 3 channels, not ${value.length}`);
      for (const channel of value) {
        if (typeof channel !== 'number') {
          throw new TypeError(`${name} must be a colour of three numbers, not one with ${describe(channel)}`);
        }
      }
      return [value[0], value[1], value[2]];
    }
    default:
      throw new TypeError(`${name}: a parameter of kind ${parameter.kind} is not supported`);
  }
}

// A default as JavaScript spells it: a switch as a boolean, a direction as
// 'x', 'y' or 'z'.
function jsValue(kind, value) {
  if (kind === 'switch') return value !== 0;
  if (kind === 'direction') return 'xyz'[value];
  return value;
}

function checkPoints(where, names, arrays) {
  arrays.forEach((array, k) => {
    if (!(array instanceof Float32Array)) {
      throw new TypeError(`${where}: ${names[k]} must be a Float32Array, not ${describe(array)}`);
    }
    if (array.length !== arrays[0].length) {
      throw new RangeError(`${where}: ${names[k]} has ${array.length} elements, ${names[0]} ${arrays[0].length}`);
    }
  });
}

const GRID_NUMBERS = ['x0', 'y0', 'z0', 'dx', 'dy'];

function checkGrid(where, grid) {
  if (grid === null || typeof grid !== 'object') {
    throw new TypeError(`${where}: grid must be an object {x0, y0, z0, dx, dy, width, height}, not ${describe(grid)}`);
  }
  const numbers = GRID_NUMBERS.map((key) => {
    const value = grid[key] ?? (key === 'z0' ? 0 : undefined);
    if (typeof value !== 'number') throw new TypeError(`${where}: grid.${key} must be a number, not ${describe(value)}`);
    return value;
  });
  for (const key of ['width', 'height']) {
    const value = grid[key];
    if (typeof value !== 'number' || !Number.isInteger(value)) {
      throw new TypeError(`${where}: grid.${key} must be an integer, not ${describe(value)}`);
    }
    if (value < 0 || value > 0x7fffffff) throw new RangeError(`${where}: grid.${key} must be from 0 to 2^31 - 1, not ${value}`);
  }
  if (grid.width * grid.height > 0x7fffffff) {
    throw new RangeError(`${where}: grid.width * grid.height must be below 2^31, not ${grid.width * grid.height}`);
  }
  return numbers;
}

function checkWindow(where, window) {
  if (window === null || typeof window !== 'object') {
    throw new TypeError(`${where}: window must be an object {column, row, width, height}, not ${describe(window)}`);
  }
  for (const key of ['column', 'row', 'width', 'height']) {
    const value = window[key];
    if (typeof value !== 'number' || !Number.isInteger(value)) {
      throw new TypeError(`${where}: window.${key} must be an integer, not ${describe(value)}`);
    }
    const low = key === 'width' || key === 'height' ? 0 : -0x80000000;
    if (value < low || value > 0x7fffffff) {
      throw new RangeError(`${where}: window.${key} must be from ${low} to 2^31 - 1, not ${value}`);
    }
  }
  if (window.width * window.height > 0x7fffffff) {
    throw new RangeError(`${where}: window.width * window.height must be below 2^31`);
  }
  return window;
}

class Texture {
  constructor(heap, index, description) {
    this.heap = heap;
    this.index = index;
    this.name = camelCase(description.name);
    this.channels = description.channels;
    this.readsZ = description.readsZ;
    this.parameters = description.parameters.map((p) => ({
      ...p,
      jsName: camelCase(p.name),
      default: jsValue(p.kind, p.default),
    }));
    this.byName = new Map(this.parameters.map((p) => [p.jsName, p]));
  }

  // The bound call for `params` (an object of parameters by name, each
  // defaulted); release it with exports.qor_release.
  bind(params) {
    const where = `qormox.${this.name}`;
    if (params === undefined) params = {};
    if (params === null || typeof params !== 'object') {
      throw new TypeError(`${where}: params must be an object of parameters, not ${describe(params)}`);
    }
    for (const key of Object.keys(params)) {
      if (!this.byName.has(key)) throw new TypeError(`${where}: unknown parameter '${key}'`);
    }
    const numbers = [];
    for (const p of this.parameters) {
      const value = params[p.jsName];
      numbers.push(...numbersOf(where, p, value === undefined ? p.default : value));
    }
    const heap = this.heap;
    const block = heap.alloc(4 * numbers.length + 4);
    try {
      heap.f32.set(numbers, block / 4);
      const refused = block + 4 * numbers.length;
      const call = heap.exports.qor_bind(this.index, block, refused);
      if (call === 0) {
        const p = this.parameters[heap.i32[refused / 4]];
        throw new RangeError(`${where}: ${p.jsName} must be ${heap.text(heap.exports.qor_last_error())}`);
      }
      return call;
    } finally {
      heap.exports.free(block);
    }
  }

  // The texture at the points (x[k], y[k], z[k]): channels floats a point.
  points(x, y, z, params) {
    const where = `qormox.${this.name}`;
    const names = this.readsZ ? ['x', 'y', 'z'] : ['x', 'y'];
    checkPoints(where, names, this.readsZ ? [x, y, z] : [x, y]);
    const call = this.bind(params);
    const heap = this.heap;
    const count = x.length;
    const n = Math.min(count, POINTS_PER_CALL);
    const buffer = heap.alloc(4 * n * (3 + this.channels));
    const out = new Float32Array(count * this.channels);
    try {
      const [px, py, pz, po] = [buffer, buffer + 4 * n, buffer + 8 * n, buffer + 12 * n];
      for (let start = 0; start < count; start += n) {
        const m = Math.min(n, count - start);
        const f32 = heap.f32;
        f32.set(x.subarray(start, start + m), px / 4);
        f32.set(y.subarray(start, start + m), py / 4);
        if (this.readsZ) f32.set(z.subarray(start, start + m), pz / 4);
        heap.exports.qor_points(call, px, py, pz, m, po);
        out.set(heap.f32.subarray(po / 4, po / 4 + m * this.channels), start * this.channels);
      }
    } finally {
      heap.exports.free(buffer);
      heap.exports.qor_release(call);
    }
    return out;
  }

  // The texture over a grid: point (column, row) at x0 + column * dx,
  // y0 + row * dy (each sum in double, rounded once to float), z0; row by
  // row. With a window {column, row, width, height}: its points alone, with
  // the whole grid's bits (for tiles and bands computed apart).
  grid(grid, params, window) {
    const where = `qormox.${this.name}.grid`;
    const numbers = checkGrid(where, grid);
    const { column: first = 0, row: top = 0, width, height } = checkWindow(where, window ?? {
      column: 0, row: 0, width: grid.width, height: grid.height,
    });
    const call = this.bind(params);
    const heap = this.heap;
    const c = this.channels;
    const out = new Float32Array(width * height * c);
    const columns = Math.min(width, POINTS_PER_CALL);
    const rows = Math.max(1, Math.floor(POINTS_PER_CALL / Math.max(columns, 1)));
    const buffer = heap.alloc(4 * (GRID_NUMBERS.length + columns * rows * c));
    try {
      heap.f32.set(numbers, buffer / 4);
      const po = buffer + 4 * GRID_NUMBERS.length;
      for (let row = 0; row < height; row += rows) {
        const h = Math.min(rows, height - row);
        for (let column = 0; column < width; column += columns) {
          const w = Math.min(columns, width - column);
          heap.exports.qor_window(call, buffer, first + column, top + row, w, h, po);
          const f32 = heap.f32;
          for (let r = 0; r < h; r++) {
            const from = po / 4 + r * w * c;
            out.set(f32.subarray(from, from + w * c), ((row + r) * width + column) * c);
          }
        }
      }
    } finally {
      heap.exports.free(buffer);
      heap.exports.qor_release(call);
    }
    return out;
  }
}

// Loads qormox.wasm (from beside this file, or `source`: a URL, the bytes or
// a compiled WebAssembly.Module) and returns the textures and the lane paths.
export async function load(source) {
  const module = await compile(source);
  const instance = await WebAssembly.instantiate(module, importsOf(module));
  const exports = instance.exports;
  exports._initialize?.();
  const heap = new Heap(exports);
  const description = JSON.parse(heap.text(exports.qor_description()));

  const qormox = { textures: [] };
  description.forEach((d, index) => {
    const texture = new Texture(heap, index, d);
    const points = texture.readsZ
      ? (x, y, z, params) => texture.points(x, y, z, params)
      : (x, y, params) => texture.points(x, y, undefined, params);
    points.grid = (grid, params, window) => texture.grid(grid, params, window);
    qormox[texture.name] = points;
    qormox.textures.push({
      name: texture.name,
      summary: d.summary,
      channels: texture.channels,
      readsZ: texture.readsZ,
      parameters: texture.parameters.map(({ jsName, kind, default: value, help, min, max }) => ({
        name: jsName, kind, default: value, help, ...(kind === 'integer' ? { min, max } : {}),
      })),
    });
  });

  // The lane paths: every batch call gives the same bits on each of them.
  const paths = new Map();
  {
    const count = exports.qor_batch_paths(0, 0);
    const list = heap.alloc(4 * Math.max(count, 1));
    exports.qor_batch_paths(list, count);
    for (const value of heap.i32.subarray(list / 4, list / 4 + count)) {
      paths.set(heap.text(exports.qor_path_name(value)), value);
    }
    exports.free(list);
  }
  const BEST = -1;
  qormox.batchPaths = () => [...paths].filter(([, v]) => exports.qor_path_available(v)).map(([name]) => name);
  qormox.batchPath = () => heap.text(exports.qor_path_name(exports.qor_path()));
  qormox.setBatchPath = (name) => {
    const value = name === 'best' ? BEST : paths.get(name);
    if (value === undefined || !exports.qor_path_available(value)) {
      throw new RangeError(`qormox.setBatchPath: path must be 'best' or one of ${qormox.batchPaths().join(', ')}, not ${JSON.stringify(name)}`);
    }
    exports.qor_set_path(value);
    return qormox.batchPath();
  };
  return Object.freeze(qormox);
}
