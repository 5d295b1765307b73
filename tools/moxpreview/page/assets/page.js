// The editor without a server: loaded before editor.js, it answers the
// page's /api/ requests in the browser. The texture table and the presets
// come bundled (page-data.json, as `moxpreview serve` answers them); images
// are rendered by moxpage.wasm, the tool's own parser, views and display
// codes, in one Web Worker a core, band by band; a save is offered as a
// download of its .rsc file. No request leaves the page after it loads.
"use strict";

(() => {
  const serverFetch = window.fetch.bind(window);
  const here = new URL(".", document.currentScript.src);

  // ---- The bundle, and whether a moxpreview serve stands behind the page --

  const bundle = serverFetch(new URL("page-data.json", here)).then(r => r.json());

  function json(value, status = 200) {
    return new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
  }
  function text(message, status) {
    return new Response(message + "\n", { status, headers: { "Content-Type": "text/plain; charset=utf-8" } });
  }

  // The values a preset or family catalog resolves to.
  function startValues(data, name) {
    const preset = data.presets.presets.find(p => p.name === name && p.values);
    if (preset) return { texture: preset.texture, values: preset.values };
    return data.presets.families[name] || null;
  }

  // ---- Rendering -------------------------------------------------------------

  const workerCount = Math.max(1, Math.min(16, navigator.hardwareConcurrency || 4));
  const workers = bundle.then(async () => {
    const module = await WebAssembly.compileStreaming(serverFetch(new URL("moxpage.wasm", here)));
    return Promise.all(Array.from({ length: workerCount }, () => new Promise(resolve => {
      const worker = new Worker(new URL("page-worker.js", here));
      worker.onmessage = event => { if (event.data.ready) resolve(worker); };
      worker.postMessage({ module });
    })));
  });
  let nextJob = 0;

  // The render command line of a request, every option of its start spelled
  // out (the renderer reads no catalogs), and the ramp's values.
  function commandOf(data, params) {
    const textureName = params.get("texture");
    const table = data.textures.textures.find(t => t.name === textureName);
    if (!table) return { error: "render needs one known texture=NAME" };
    const isOption = new Set(table.options.map(o => o.name));
    const args = ["render", textureName, "-o", "-", "--quiet"];
    const given = new Set();
    let ramp = [];
    for (const [key, value] of params) {
      if (["texture", "client", "gen", "preset"].includes(key)) continue;
      given.add(key);
      if (!isOption.has(key) && value === "on") args.push("--" + key);
      else args.push("--" + key + "=" + value);
      if (key === "ramp") {
        const values = startValues(data, value);
        if (!values || values.texture !== "ramp") return { error: "--ramp: no ramp preset '" + value + "'" };
        ramp = Object.entries(values.values).map(([name, v]) => name + "=" + v);
      }
    }
    const preset = params.get("preset");
    if (preset) {
      const start = startValues(data, preset);
      if (!start || start.texture !== textureName) return { error: "no " + textureName + " preset '" + preset + "'" };
      for (const [name, value] of Object.entries(start.values))
        if (!given.has(name)) args.push("--" + name + "=" + value);
    }
    return { args, ramp, maxPixels: data.textures.maxPixels };
  }

  // The image of `command` as RGBA bytes, its bands spread over the workers.
  async function renderPixels(command, signal) {
    const pool = await workers;
    const job = nextJob++;
    const probe = await ask(pool[0], { ...command, first: 0, rows: 0, job });
    if (probe.error) throw new Error(probe.error);
    const { width, height } = probe;
    if (width * height > command.maxPixels)
      throw new Error("the image is larger than " + command.maxPixels + " pixels");
    const pixels = new Uint8ClampedArray(width * height * 4);
    const bandRows = Math.max(1, Math.ceil(height / (pool.length * 4)));
    let next = 0;
    await Promise.all(pool.map(async worker => {
      while (next < height && !signal?.aborted) {
        const first = next;
        next += bandRows;
        const band = await ask(worker, { ...command, first, rows: bandRows, job });
        if (band.error) throw new Error(band.error);
        pixels.set(band.pixels, first * width * 4);
      }
    }));
    if (signal?.aborted) throw new DOMException("superseded", "AbortError");
    return { width, height, pixels };
  }

  // One message to a worker and its answer; a worker answers in order.
  const waiting = new Map();
  function ask(worker, message) {
    return new Promise(resolve => {
      if (!waiting.has(worker)) {
        waiting.set(worker, []);
        worker.onmessage = event => waiting.get(worker).shift()(event.data);
      }
      waiting.get(worker).push(resolve);
      worker.postMessage(message);
    });
  }

  // ---- PNG: the codes as they are, in stored deflate blocks ------------------

  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    out.set(new TextEncoder().encode(type), 4);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }
  function pngOf({ width, height, pixels }) {
    const raw = new Uint8Array(height * (1 + width * 3));
    for (let y = 0, at = 0; y < height; y += 1) {
      raw[at++] = 0; // no filter
      for (let x = 0; x < width; x += 1, at += 3) raw.set(pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 3), at);
    }
    const blocks = Math.max(1, Math.ceil(raw.length / 65535));
    const zlib = new Uint8Array(2 + raw.length + 5 * blocks + 4);
    zlib.set([0x78, 0x01]);
    let at = 2;
    for (let k = 0; k < blocks; k += 1) {
      const part = raw.subarray(k * 65535, Math.min(raw.length, (k + 1) * 65535));
      zlib.set([k === blocks - 1 ? 1 : 0, part.length & 0xff, part.length >> 8, ~part.length & 0xff, (~part.length >> 8) & 0xff], at);
      zlib.set(part, at + 5);
      at += 5 + part.length;
    }
    let a = 1, b = 0;
    for (const byte of raw) { a = (a + byte) % 65521; b = (b + a) % 65521; }
    new DataView(zlib.buffer).setUint32(at, ((b << 16) | a) >>> 0);
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, width);
    new DataView(header.buffer).setUint32(4, height);
    header.set([8, 2, 0, 0, 0], 8);
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Blob([signature, chunk("IHDR", header), chunk("IDAT", zlib), chunk("IEND", new Uint8Array())], { type: "image/png" });
  }

  async function render(url, signal) {
    const data = await bundle;
    const command = commandOf(data, url.searchParams);
    if (command.error) return text(command.error, 400);
    const start = performance.now();
    try {
      const image = await renderPixels(command, signal);
      const milliseconds = Math.round(performance.now() - start);
      window.qorPageLastRender = { milliseconds, ...image };
      return new Response(pngOf(image), { headers: { "Content-Type": "image/png", "X-Render-Milliseconds": String(milliseconds) } });
    } catch (error) {
      if (error.name === "AbortError") throw error;
      return text(error.message, 400);
    }
  }

  // ---- Saving: the catalog file, downloaded ------------------------------------

  function download(name, catalog) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([catalog], { type: "text/plain" }));
    link.download = name + ".rsc";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function save(data, form) {
    const name = form.get("name") || "";
    const from = form.get("from") || "";
    if (!/^[A-Za-z][A-Za-z0-9_-]{0,63}$/.test(name))
      return { reply: text("name: not a preset name (a letter, then up to 63 letters, digits, '_' or '-')", 400) };
    const known = [...data.presets.presets.map(p => p.name), ...Object.keys(data.presets.families)];
    if (known.some(k => k.toLowerCase() === name.toLowerCase()))
      return { reply: text("a catalog " + name + " exists already; choose another name", 409) };
    const start = startValues(data, from);
    if (!start) return { reply: text("from=PRESET: the preset the new one inherits from", 400) };
    const description = (form.get("description") || "").trim();
    let catalog = "# Saved by the moxpreview page, starting from " + from + ".\nInheritsFrom = " + from + "\n";
    if (description) catalog += "Description = " + description + "\n";
    const values = { ...start.values };
    const keys = data.catalogKeys[start.texture];
    for (const [key, raw] of form) {
      if (!(key in keys)) continue;
      const value = raw.trim();
      if (value !== start.values[key]) catalog += keys[key] + " = " + value + "\n";
      values[key] = value;
    }
    return { name, catalog, preset: { name, texture: start.texture, parent: from, family: from, description, values } };
  }

  async function answer(input, init) {
    const url = new URL(typeof input === "string" ? input : input.url, location.href);
    const api = url.pathname.slice(url.pathname.lastIndexOf("/api/"));
    if (url.origin !== location.origin || !url.pathname.includes("/api/")) return serverFetch(input, init);
    const method = (init && init.method) || "GET";
    if (api === "/api/render") return render(url, init && init.signal);
    const data = await bundle;
    if (api === "/api/textures") return json(data.textures);
    if (api === "/api/presets" && method === "GET") return json(data.presets);
    if (api === "/api/presets" && method === "POST") {
      const made = save(data, new URLSearchParams(init.body));
      if (made.reply) return made.reply;
      download(made.name, made.catalog);
      data.presets.presets.push(made.preset);
      return json({ name: made.name, file: made.name + ".rsc (downloaded)" });
    }
    return text("the page answers no " + api, 404);
  }

  window.fetch = answer;
})();
