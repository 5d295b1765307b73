// One of the page's renderers: moxpage.wasm in a Web Worker, asked for bands
// of rows of a render command line and answering them as RGBA bytes.
"use strict";

let exports = null;
const encoder = new TextEncoder();

// The module's only needs beyond itself: an empty environment, and a no to
// every file or console call (the page renderer makes none on its way).
function importsOf(module) {
  const imports = {};
  for (const { module: space, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function") continue;
    imports[space] = imports[space] || {};
    imports[space][name] = () => 52; // ENOSYS
  }
  const memory = () => new DataView(exports.memory.buffer);
  imports.env.emscripten_notify_memory_growth = () => {};
  const wasi = imports.wasi_snapshot_preview1;
  wasi.environ_sizes_get = (count, size) => {
    memory().setUint32(count, 0, true);
    memory().setUint32(size, 0, true);
    return 0;
  };
  wasi.environ_get = () => 0;
  wasi.proc_exit = code => { throw new Error("moxpage.wasm exited with " + code); };
  return imports;
}

// NUL-ended texts copied into the module's memory.
function textsIn(texts) {
  const bytes = encoder.encode(texts.map(t => t + "\0").join(""));
  const at = exports.malloc(Math.max(1, bytes.length));
  new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
  return at;
}

function cString(at) {
  const heap = new Uint8Array(exports.memory.buffer);
  let end = at;
  while (heap[end] !== 0) end += 1;
  return new TextDecoder().decode(heap.subarray(at, end));
}

function renderBand({ args, ramp, first, rows }) {
  const argsAt = textsIn(args);
  const rampAt = textsIn(ramp);
  const page = exports.qor_page_prepare(argsAt, args.length, rampAt, ramp.length);
  exports.free(argsAt);
  exports.free(rampAt);
  if (page === 0) return { error: cString(exports.qor_page_error()) };
  const width = exports.qor_page_width(page);
  const height = exports.qor_page_height(page);
  const count = Math.max(0, Math.min(rows, height - first));
  const size = width * count * 4;
  const out = exports.malloc(Math.max(1, size));
  exports.qor_page_rows(page, first, count, out);
  const pixels = new Uint8ClampedArray(exports.memory.buffer.slice(out, out + size));
  exports.free(out);
  exports.qor_page_release(page);
  return { width, height, first, rows: count, pixels };
}

self.onmessage = async event => {
  const message = event.data;
  if (message.module) {
    const instance = await WebAssembly.instantiate(message.module, importsOf(message.module));
    exports = instance.exports;
    exports._initialize();
    self.postMessage({ ready: true });
    return;
  }
  const reply = renderBand(message);
  reply.job = message.job;
  self.postMessage(reply, reply.pixels ? [reply.pixels.buffer] : []);
};
