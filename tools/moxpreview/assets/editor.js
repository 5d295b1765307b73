// The live editor: controls built from the texture table the server sends
// (/api/textures), a start point from the presets (/api/presets), and the
// image rendered by the server (/api/render) at a quarter of the size first,
// then in full. A change aborts the renders in flight and raises the
// generation number, which tells the server to drop them too.
"use strict";

const editor = {
  textures: new Map(), // name -> texture from /api/textures
  starts: new Map(),   // start key -> {catalog, texture, values}
  texture: null,
  start: null,
  values: {},
  client: Array.from(crypto.getRandomValues(new Uint8Array(12)), b => b.toString(16).padStart(2, "0")).join(""),
  generation: 0,
  controller: null,
  imageUrl: null,
};

const $ = id => document.getElementById(id);

// The server answers its API only to the page's own requests; browsers that
// mark requests (Sec-Fetch-Site) do not do so over plain HTTP to another
// machine, so the page says it itself, which no other site's page can.
const pageHeaders = { "X-Moxpreview-Page": "1" };

async function getJson(path) {
  const response = await fetch(path, { headers: pageHeaders });
  if (!response.ok) throw new Error(path + ": " + (await response.text()));
  return response.json();
}

// Linear colour values shown in a colour picker through the sRGB curve.
function toSrgb(v) {
  const c = Math.min(1, Math.max(0, v));
  return c <= 0.0031308 ? 12.92 * c : 1.055 * Math.pow(c, 1 / 2.4) - 0.055;
}
function fromSrgb(s) {
  return s <= 0.04045 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
}
function colorToHex(text) {
  const parts = text.split(/[\s,]+/).filter(p => p !== "").map(Number);
  if (parts.length !== 3 || parts.some(Number.isNaN)) return "#000000";
  return "#" + parts.map(v => Math.round(toSrgb(v) * 255).toString(16).padStart(2, "0")).join("");
}
function hexToColor(hex) {
  const bytes = [1, 3, 5].map(i => parseInt(hex.substr(i, 2), 16) / 255);
  return bytes.map(s => String(Number(fromSrgb(s).toFixed(4)))).join(",");
}

// One control of an option: calls set(text) when it changes, and returns
// the elements to place in the option's row.
function makeInputs(option, text, set) {
  const inputs = [];
  const field = document.createElement("input");
  field.id = "option-" + option.name;
  field.value = text;
  field.title = option.help;
  if (option.kind === "scalar" || option.kind === "integer") {
    const slider = document.createElement("input");
    slider.type = "range";
    slider.id = "slider-" + option.name;
    slider.min = option.kind === "integer" ? option.min : option.low;
    slider.max = option.kind === "integer" ? option.max : option.high;
    slider.step = option.kind === "integer" ? 1 : option.step;
    slider.value = text;
    slider.addEventListener("input", () => { field.value = slider.value; set(slider.value); });
    field.type = "number";
    field.step = "any";
    field.addEventListener("input", () => { slider.value = field.value; set(field.value); });
    inputs.push(slider);
  } else if (option.kind === "switch") {
    field.type = "checkbox";
    field.checked = text === "on";
    field.addEventListener("change", () => set(field.checked ? "on" : "off"));
  } else if (option.kind === "direction") {
    const select = document.createElement("select");
    select.id = field.id;
    select.title = option.help;
    for (const axis of ["x", "y", "z"]) select.add(new Option(axis, axis, false, axis === text));
    select.addEventListener("change", () => set(select.value));
    return [select];
  } else if (option.kind === "color") {
    const picker = document.createElement("input");
    picker.type = "color";
    picker.id = "picker-" + option.name;
    picker.value = colorToHex(text);
    picker.addEventListener("input", () => { field.value = hexToColor(picker.value); set(field.value); });
    field.type = "text";
    field.addEventListener("change", () => { picker.value = colorToHex(field.value); set(field.value); });
    inputs.push(picker);
  } else {
    field.type = "text";
    field.addEventListener("change", () => set(field.value));
  }
  inputs.push(field);
  return inputs;
}

// A row per option; a ramp key's position shares the row of its colour.
function buildControls() {
  const panel = $("controls");
  panel.replaceChildren();
  const rows = new Map();
  for (const option of editor.texture.options) {
    const set = text => {
      editor.values[option.name] = text;
      row.classList.toggle("changed", changedNames().includes(option.name));
      render();
    };
    const key = option.name.match(/^position(\d)$/);
    let row = key ? rows.get("color" + key[1]) : undefined;
    if (row !== undefined) {
      row.querySelector("label").textContent = "key " + key[1];
    } else {
      row = document.createElement("div");
      row.className = "row";
      const label = document.createElement("label");
      label.textContent = option.name;
      label.title = option.help;
      label.htmlFor = "option-" + option.name;
      const inputs = document.createElement("span");
      inputs.className = "inputs";
      row.append(label, inputs);
      panel.append(row);
      rows.set(option.name, row);
    }
    row.querySelector(".inputs").append(...makeInputs(option, editor.values[option.name], set));
  }
}

function changedNames() {
  return editor.texture.options.map(o => o.name).filter(n => editor.values[n] !== editor.start.values[n]);
}

function imageSize(scale) {
  const t = editor.texture;
  const factor = Number($("size").value) * scale;
  const width = Math.max(1, Math.round(t.width * factor));
  const height = Math.max(1, Math.round(t.height * factor));
  return width + "x" + height;
}

// The render's parameters: the start catalog and every changed option.
function renderParams(size) {
  const params = new URLSearchParams({ texture: editor.texture.name, size });
  if (editor.start.catalog) params.set("preset", editor.start.catalog);
  for (const name of changedNames()) params.set(name, editor.values[name]);
  return params;
}

// The command line that writes the same image, as its list of arguments.
function commandArgs() {
  const args = ["render", editor.texture.name];
  if (editor.start.catalog) args.push("--preset", editor.start.catalog);
  for (const name of changedNames()) args.push("--" + name + "=" + editor.values[name]);
  args.push("--size", imageSize(1), "-o", editor.texture.name + ".png");
  return args;
}

function showStatus(text, error) {
  $("status").textContent = text;
  $("status").classList.toggle("error", Boolean(error));
}

async function fetchImage(size, signal) {
  const params = renderParams(size);
  params.set("client", editor.client);
  params.set("gen", String(editor.generation));
  let response = await fetch("/api/render?" + params.toString(), { signal, headers: pageHeaders });
  // 503: the server renders its most at once; ask again shortly.
  for (let tries = 0; response.status === 503 && tries < 20; tries += 1) {
    await new Promise(resolve => setTimeout(resolve, 100));
    if (signal.aborted) throw new DOMException("superseded", "AbortError");
    response = await fetch("/api/render?" + params.toString(), { signal, headers: pageHeaders });
  }
  if (!response.ok) throw new Error((await response.text()).trim());
  return { blob: await response.blob(), milliseconds: response.headers.get("X-Render-Milliseconds") };
}

function showImage(blob, full) {
  const image = $("image");
  if (editor.imageUrl) URL.revokeObjectURL(editor.imageUrl);
  editor.imageUrl = URL.createObjectURL(blob);
  const [width, height] = imageSize(1).split("x").map(Number);
  image.width = width;
  image.height = height;
  image.dataset.full = full ? "1" : "0";
  image.dataset.generation = String(editor.generation);
  image.src = editor.imageUrl;
}

async function render() {
  if (editor.controller) editor.controller.abort();
  const controller = new AbortController();
  editor.controller = controller;
  editor.generation += 1;
  $("image").dataset.full = "0";
  const args = commandArgs();
  $("command").textContent = "moxpreview " + args.map(a => (/^[\w.,=:;+\-\/]+$/.test(a) ? a : "'" + a + "'")).join(" ");
  $("command").dataset.args = JSON.stringify(args);
  try {
    const quickSize = imageSize(0.25);
    const quick = await fetchImage(quickSize, controller.signal);
    showImage(quick.blob, false);
    showStatus("quick " + quickSize + ": " + quick.milliseconds + " ms; rendering " + imageSize(1) + "…");
    const fullSize = imageSize(1);
    const full = await fetchImage(fullSize, controller.signal);
    showImage(full.blob, true);
    showStatus("quick " + quickSize + ": " + quick.milliseconds + " ms; full " + fullSize + ": " + full.milliseconds + " ms");
  } catch (error) {
    if (controller.signal.aborted) return; // superseded by a later change
    showStatus(error.message, true);
  }
}

function chooseStart(key) {
  const start = editor.starts.get(key);
  editor.start = start;
  editor.texture = editor.textures.get(start.texture);
  editor.values = Object.assign({}, start.values);
  $("save-from").textContent = start.catalog
    ? "The new preset inherits from " + start.catalog + " and holds only the changed values."
    : "Saving needs a preset or a family catalog to start from.";
  $("save-button").disabled = !start.catalog;
  buildControls();
  render();
}

async function loadStarts(selectKey) {
  const [table, presets] = await Promise.all([getJson("/api/textures"), getJson("/api/presets")]);
  editor.textures = new Map(table.textures.map(t => [t.name, t]));
  editor.starts = new Map();
  const select = $("start");
  select.replaceChildren();
  for (const texture of table.textures) {
    const group = document.createElement("optgroup");
    group.label = texture.name;
    const family = Object.entries(presets.families).find(([, f]) => f.texture === texture.name);
    const defaults = {};
    for (const o of texture.options) defaults[o.name] = o.default;
    const base = family
      ? { catalog: family[0], texture: texture.name, values: family[1].values, label: texture.name + " (" + family[0] + ")" }
      : { catalog: "", texture: texture.name, values: defaults, label: texture.name + " (built-in defaults)" };
    editor.starts.set("texture:" + texture.name, base);
    group.append(new Option(base.label, "texture:" + texture.name));
    for (const preset of presets.presets) {
      if (preset.texture !== texture.name) continue;
      editor.starts.set("preset:" + preset.name, { catalog: preset.name, texture: texture.name, values: preset.values });
      const option = new Option(preset.name, "preset:" + preset.name);
      option.title = preset.description;
      group.append(option);
    }
    select.append(group);
  }
  const key = editor.starts.has(selectKey) ? selectKey : select.options[0].value;
  select.value = key;
  chooseStart(key);
}

async function save(event) {
  event.preventDefault();
  const message = $("save-message");
  const name = $("save-name").value.trim();
  const body = new URLSearchParams({ name, from: editor.start.catalog, description: $("save-description").value });
  for (const o of editor.texture.options) body.set(o.name, editor.values[o.name]);
  message.classList.remove("error");
  message.textContent = "saving…";
  try {
    const response = await fetch("/api/presets", { method: "POST", body, headers: pageHeaders });
    if (!response.ok) throw new Error((await response.text()).trim());
    await loadStarts("preset:" + name);
    message.textContent = "Saved " + name + ".rsc in the presets folder.";
  } catch (error) {
    message.classList.add("error");
    message.textContent = error.message;
  }
}

document.addEventListener("DOMContentLoaded", () => {
  $("start").addEventListener("change", () => chooseStart($("start").value));
  $("size").addEventListener("change", render);
  $("save").addEventListener("submit", save);
  const wanted = new URLSearchParams(location.search).get("preset");
  loadStarts(wanted ? "preset:" + wanted : "preset:WhiteMarble").catch(error => showStatus(error.message, true));
});
