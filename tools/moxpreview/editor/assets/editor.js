// The live editor: controls built from the texture table the server sends
// (/api/textures), a start point from the presets (/api/presets), and the
// image rendered by the server (/api/render) at a quarter of the size first,
// then in full. A change aborts the renders in flight and raises the
// generation number, which tells the server to drop them too.
//
// Everything the image depends on is one state: the start point, the option
// texts and the view (ramp, normal map, levels, tiles). Every change records
// the state before it, so undo and redo step through whole states; the
// shown command line is written from the same state as the render request.
"use strict";

const editor = {
  textures: new Map(), // name -> texture from /api/textures
  starts: new Map(),   // start key -> {catalog, texture, values}
  ramps: [],           // names of the ramp presets
  presetsArgument: "", // the folder to name with --presets, when not a default one
  saveFolder: "",
  state: null,         // {start, values, view}
  history: [],         // earlier states, as JSON
  future: [],          // undone states, as JSON
  lastChange: { key: "", time: 0 },
  pinned: null,        // the state the comparison shows as "before"
  client: Array.from(crypto.getRandomValues(new Uint8Array(12)), b => b.toString(16).padStart(2, "0")).join(""),
  generation: 0,
  controller: null,
  beforeController: null,
  beforeKey: null,     // the render parameters of the "before" image shown
  stripController: null,
  imageUrl: null,
  beforeUrl: null,
  stripUrl: null,
};

const $ = id => document.getElementById(id);

// A change of the same control within this long is one step of the history.
const COALESCE_MS = 1000;

// The server answers its API only to the page's own requests; browsers that
// mark requests (Sec-Fetch-Site) do not do so over plain HTTP to another
// machine, so the page says it itself, which no other site's page can.
const pageHeaders = { "X-Moxpreview-Page": "1" };

async function getJson(path) {
  const response = await fetch(path, { headers: pageHeaders });
  if (!response.ok) throw new Error(path + ": " + (await response.text()).trim());
  return response.json();
}

// ---- Texts the server accepts, checked as they are typed -------------------

// One finite decimal number, as the tool's reader takes it.
const NUMBER = /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/;
function isNumber(text) { return NUMBER.test(text) && Number.isFinite(Number(text)); }
// Numbers separated by commas (blanks may follow) or by blanks alone.
function numbersOf(text) {
  const parts = text.trim().split(/\s*,\s*|\s+/);
  return parts.every(isNumber) ? parts.map(Number) : null;
}
function isValid(option, text) {
  switch (option.kind) {
  case "scalar": return isNumber(text);
  case "integer": return /^\s*[-+]?\d{1,9}\s*$/.test(text) && Number(text) >= option.min && Number(text) <= option.max;
  case "color": { const n = numbersOf(text); return n !== null && n.length === 3; }
  case "region": { const n = numbersOf(text); return n !== null && n.length === 4; }
  case "colors": {
    const colors = text.split(";");
    return colors.length >= option.min && colors.length <= option.max &&
      colors.every(c => { const n = numbersOf(c); return n !== null && n.length === 3; });
  }
  default: return true;
  }
}

// The shortest decimal text that reads back as the same single-precision
// float: colour values keep every digit they have.
function floatText(v) {
  const f = Math.fround(v);
  for (let digits = 1; digits <= 9; digits += 1) {
    const text = String(Number(f.toPrecision(digits)));
    if (Math.fround(Number(text)) === f && !/e/.test(text)) return text;
  }
  return f.toFixed(9).replace(/0+$/, "").replace(/\.$/, "");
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
  const parts = numbersOf(text);
  if (parts === null || parts.length !== 3) return "#000000";
  return "#" + parts.map(v => Math.round(toSrgb(v) * 255).toString(16).padStart(2, "0")).join("");
}
function hexToColor(hex) {
  const bytes = [1, 3, 5].map(i => parseInt(hex.substr(i, 2), 16) / 255);
  return bytes.map(s => floatText(fromSrgb(s))).join(",");
}

// ---- State and history --------------------------------------------------------

function texture() { return editor.textures.get(editor.starts.get(editor.state.start).texture); }
function start() { return editor.starts.get(editor.state.start); }

function defaultView() {
  return { mode: "grey", ramp: editor.ramps[0] || "", strength: "0.1", levels: false, low: "0", high: "1", tile: false, seamless: false };
}

function snapshot() { return JSON.stringify(editor.state); }

// Records the state before a change of `key`; changes of one control in a
// quick run (a slider drag) make one step.
function record(key) {
  const now = Date.now();
  if (key !== editor.lastChange.key || now - editor.lastChange.time > COALESCE_MS) {
    editor.history.push(snapshot());
    editor.future = [];
  }
  editor.lastChange = { key, time: now };
  updateHistoryButtons();
}

function updateHistoryButtons() {
  $("undo").disabled = editor.history.length === 0;
  $("redo").disabled = editor.future.length === 0;
}

function restore(json) {
  editor.state = JSON.parse(json);
  $("start").value = editor.state.start;
  $("size").value = editor.state.size;
  showStart();
  editor.lastChange = { key: "", time: 0 };
  updateHistoryButtons();
  buildControls();
  render();
}

function undo() {
  if (editor.history.length === 0) return;
  editor.future.push(snapshot());
  restore(editor.history.pop());
}

function redo() {
  if (editor.future.length === 0) return;
  editor.history.push(snapshot());
  restore(editor.future.pop());
}

// Sets one option's text, as one step of the history, and renders. The
// control that made the change shows the text already; the others are
// rebuilt when a change comes from elsewhere (undo, reset).
function setValue(name, text) {
  if (editor.state.values[name] === text) return;
  record("value:" + name);
  editor.state.values[name] = text;
  refreshRow(name);
  if (/^(color|position)\d$/.test(name)) updateStrip();
  $("save-message").textContent = "";
  render();
}

function setView(changes) {
  record("view:" + Object.keys(changes).join(","));
  Object.assign(editor.state.view, changes);
  showView();
  render();
}

// ---- Controls -------------------------------------------------------------------

// The controls of one option: a slider and a field for numbers, a
// switch, a choice, a colour picker and its linear text; a reset button.
function makeInputs(option) {
  const inputs = [];
  const text = editor.state.values[option.name];
  const field = document.createElement("input");
  field.id = "option-" + option.name;
  field.value = text;
  field.title = option.help;
  const check = () => {
    const valid = isValid(option, field.value);
    field.classList.toggle("invalid", !valid);
    field.setAttribute("aria-invalid", valid ? "false" : "true");
    return valid;
  };
  if (option.kind === "scalar" || option.kind === "integer") {
    const slider = document.createElement("input");
    slider.type = "range";
    slider.id = "slider-" + option.name;
    slider.min = option.kind === "integer" ? option.min : option.low;
    slider.max = option.kind === "integer" ? option.max : option.high;
    slider.step = option.kind === "integer" ? 1 : option.step;
    slider.value = text;
    slider.addEventListener("input", () => { field.value = slider.value; check(); setValue(option.name, slider.value); });
    field.type = "text";
    field.inputMode = "decimal";
    field.className = "number";
    field.addEventListener("input", () => {
      if (!check()) return; // marked, and not sent
      slider.value = field.value;
      setValue(option.name, field.value.trim());
    });
    inputs.push(slider);
  } else if (option.kind === "switch") {
    field.type = "checkbox";
    field.checked = text === "on";
    field.addEventListener("change", () => setValue(option.name, field.checked ? "on" : "off"));
  } else if (option.kind === "direction") {
    const select = document.createElement("select");
    select.id = field.id;
    select.title = option.help;
    for (const axis of ["x", "y", "z"]) select.add(new Option(axis, axis, false, axis === text));
    select.addEventListener("change", () => setValue(option.name, select.value));
    inputs.push(select);
  } else if (option.kind === "color") {
    const picker = document.createElement("input");
    picker.type = "color";
    picker.id = "picker-" + option.name;
    picker.value = colorToHex(text);
    picker.title = "the linear colour, shown through the sRGB curve";
    picker.addEventListener("input", () => { field.value = hexToColor(picker.value); check(); setValue(option.name, field.value); });
    field.type = "text";
    field.className = "color-text";
    field.title = "linear r,g,b (the values the library takes; the picker shows them through the sRGB curve)";
    field.addEventListener("input", () => {
      if (!check()) return;
      picker.value = colorToHex(field.value);
      setValue(option.name, field.value.trim());
    });
    const unit = document.createElement("span");
    unit.className = "unit";
    unit.textContent = "linear";
    inputs.push(picker);
    inputs.push(field, unit);
  } else {
    field.type = "text";
    field.addEventListener("input", check);
    field.addEventListener("change", () => { if (check()) setValue(option.name, field.value.trim()); });
  }
  if (option.kind !== "direction" && option.kind !== "color") inputs.push(field);
  check();
  const reset = document.createElement("button");
  reset.type = "button";
  reset.className = "reset";
  reset.id = "reset-" + option.name;
  reset.textContent = "↺";
  reset.title = "back to the start's value, " + start().values[option.name];
  reset.addEventListener("click", () => {
    setValue(option.name, start().values[option.name]);
    buildControls();
  });
  inputs.push(reset);
  if (option.note) {
    const note = document.createElement("p");
    note.className = "note";
    note.textContent = option.note;
    inputs.push(note);
  }
  return inputs;
}

// A row per option; a ramp key's position shares the row of its colour.
function buildControls() {
  const panel = $("options");
  panel.replaceChildren();
  const rows = new Map();
  for (const option of texture().options) {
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
    }
    rows.set(option.name, row);
    row.dataset.options = ((row.dataset.options || "") + " " + option.name).trim();
    row.querySelector(".inputs").append(...makeInputs(option));
  }
  editor.rows = rows;
  for (const name of rows.keys()) refreshRow(name);
  $("save-name").placeholder = "My" + texture().name.split("-").map(w => w[0].toUpperCase() + w.slice(1)).join("");
  showView();
  buildStrip();
}

// The row's mark and reset buttons after a change.
function refreshRow(name) {
  const row = editor.rows && editor.rows.get(name);
  if (!row) return;
  const changed = changedNames();
  row.classList.toggle("changed", row.dataset.options.split(" ").some(n => changed.includes(n)));
  const reset = $("reset-" + name);
  if (reset) reset.disabled = !changed.includes(name);
}

function changedNames() {
  return texture().options.map(o => o.name).filter(n => editor.state.values[n] !== start().values[n]);
}

// ---- The view panel -----------------------------------------------------------

function showView() {
  const view = editor.state.view;
  const scalar = Boolean(texture().scalar);
  $("view-scalar").hidden = !scalar;
  $("view-levels-row").hidden = !scalar;
  $("view-mode").value = view.mode;
  $("view-ramp").value = view.ramp;
  $("view-ramp").hidden = view.mode !== "ramp";
  $("view-strength").hidden = view.mode !== "normal";
  $("view-strength").value = view.strength;
  $("view-levels").checked = view.levels;
  $("view-levels").disabled = view.mode === "normal";
  $("view-low").value = view.low;
  $("view-high").value = view.high;
  $("view-low").disabled = $("view-high").disabled = !view.levels || view.mode === "normal";
  $("view-seamless").checked = view.seamless;
  $("view-tile").checked = view.tile;
  for (const id of ["view-strength", "view-low", "view-high"]) $(id).classList.remove("invalid");
}

// The view's run options, as the command line and the render request
// write them: [name, value] pairs, value null for a switch.
function viewOptions(state) {
  const view = state.view;
  const scalar = Boolean(editor.textures.get(editor.starts.get(state.start).texture).scalar);
  const options = [];
  if (scalar && view.mode === "ramp" && view.ramp) options.push(["ramp", view.ramp]);
  if (scalar && view.mode === "normal") options.push(["normal-map", view.strength]);
  if (scalar && view.mode !== "normal" && view.levels) options.push(["levels", view.low + "," + view.high]);
  if (view.tile) options.push(["tile", null]);
  if (view.seamless) options.push(["seamless", null]);
  return options;
}

function bindView() {
  $("view-mode").addEventListener("change", () => setView({ mode: $("view-mode").value }));
  $("view-ramp").addEventListener("change", () => setView({ ramp: $("view-ramp").value }));
  $("view-strength").addEventListener("input", () => {
    const field = $("view-strength");
    field.classList.toggle("invalid", !isNumber(field.value));
    if (isNumber(field.value)) setView({ strength: field.value.trim() });
  });
  $("view-levels").addEventListener("change", () => setView({ levels: $("view-levels").checked }));
  for (const id of ["view-low", "view-high"]) {
    $(id).addEventListener("input", () => {
      const low = $("view-low").value, high = $("view-high").value;
      const valid = isNumber(low) && isNumber(high) && Number(low) < Number(high);
      $("view-low").classList.toggle("invalid", !valid);
      $("view-high").classList.toggle("invalid", !valid);
      if (valid) setView({ low: low.trim(), high: high.trim() });
    });
  }
  $("view-seamless").addEventListener("change", () => setView({ seamless: $("view-seamless").checked }));
  $("view-tile").addEventListener("change", () => setView({ tile: $("view-tile").checked }));
}

// ---- The ramp strip ---------------------------------------------------------------

// Textures whose five colour/position pairs are the keys of a ramp.
function hasRampKeys() {
  const option = texture().options.find(o => o.name === "position1");
  return option !== undefined && /ramp key/.test(option.help);
}

function buildStrip() {
  const strip = $("ramp-strip");
  strip.hidden = !hasRampKeys();
  const keys = $("ramp-keys");
  keys.replaceChildren();
  if (strip.hidden) return;
  for (let k = 0; k < 5; k += 1) {
    const key = document.createElement("div");
    key.className = "ramp-key";
    key.id = "strip-key-" + k;
    const grip = document.createElement("div");
    grip.className = "grip";
    grip.id = "strip-grip-" + k;
    grip.title = "key " + k + ": drag along the strip";
    const picker = document.createElement("input");
    picker.type = "color";
    picker.id = "strip-color-" + k;
    picker.title = "key " + k + ": the linear colour, shown through the sRGB curve";
    picker.addEventListener("input", () => {
      const text = hexToColor(picker.value);
      const field = $("option-color" + k);
      if (field) field.value = text;
      const other = $("picker-color" + k);
      if (other) other.value = picker.value;
      setValue("color" + k, text);
    });
    grip.addEventListener("pointerdown", event => {
      event.preventDefault();
      grip.setPointerCapture(event.pointerId);
      const move = e => setKeyPosition(k, String(stripPosition(e)));
      const up = () => {
        grip.removeEventListener("pointermove", move);
        grip.removeEventListener("pointerup", up);
        grip.removeEventListener("pointercancel", up);
      };
      grip.addEventListener("pointermove", move);
      grip.addEventListener("pointerup", up);
      grip.addEventListener("pointercancel", up);
    });
    // A double click leaves the key out.
    grip.addEventListener("dblclick", () => setKeyPosition(k, "-1"));
    key.append(grip, picker);
    keys.append(key);
  }
  updateStrip();
}

// The position on the strip under the pointer, in 0..1 to three decimals.
function stripPosition(event) {
  const rect = $("ramp-track").getBoundingClientRect();
  const t = Math.min(1, Math.max(0, (event.clientX - rect.left) / rect.width));
  return Math.round(t * 1000) / 1000;
}

function setKeyPosition(k, text) {
  const field = $("option-position" + k), slider = $("slider-position" + k);
  if (field) { field.value = text; field.classList.remove("invalid"); }
  if (slider) slider.value = text;
  setValue("position" + k, text);
}

// A double click on the strip brings back the first key left out, there.
function bindStrip() {
  $("ramp-track").addEventListener("dblclick", event => {
    for (let k = 0; k < 5; k += 1) {
      if (Number(editor.state.values["position" + k]) >= 0) continue;
      setKeyPosition(k, String(stripPosition(event)));
      return;
    }
  });
}

// The markers at the keys' positions (a key at -1, left out, is hidden) and
// the strip itself, rendered by the library as the ramp texture.
function updateStrip() {
  if ($("ramp-strip").hidden) return;
  const values = editor.state.values;
  for (let k = 0; k < 5; k += 1) {
    const key = $("strip-key-" + k);
    const position = Number(values["position" + k]);
    key.hidden = !(position >= 0 && position <= 1);
    key.style.left = (Math.min(1, Math.max(0, position)) * 100) + "%";
    $("strip-color-" + k).value = colorToHex(values["color" + k]);
  }
  if (editor.stripController) editor.stripController.abort();
  const controller = new AbortController();
  editor.stripController = controller;
  const params = new URLSearchParams({ texture: "ramp", size: "256x8" });
  for (let k = 0; k < 5; k += 1) {
    params.set("color" + k, values["color" + k]);
    params.set("position" + k, values["position" + k]);
  }
  fetch("/api/render?" + params.toString(), { signal: controller.signal, headers: pageHeaders })
    .then(response => (response.ok ? response.blob() : null))
    .then(blob => {
      if (!blob || controller.signal.aborted) return;
      if (editor.stripUrl) URL.revokeObjectURL(editor.stripUrl);
      editor.stripUrl = URL.createObjectURL(blob);
      $("ramp-image").src = editor.stripUrl;
    })
    .catch(() => {});
}

// ---- Zoom and pan: the region option ----------------------------------------------

function regionOf(state) { return numbersOf(state.values.region); }

function regionText(r) {
  return r.map(v => floatText(Math.abs(v) < 1e-6 ? 0 : Number(v.toPrecision(6)))).join(",");
}

// The image content's rectangle on the screen and its scale (screen pixels
// per image pixel): scaled to fit, or one to one.
function contentBox() {
  const image = $("image");
  const box = image.getBoundingClientRect();
  if (!image.naturalWidth) return null;
  if ($("viewport").classList.contains("fit")) {
    const scale = Math.min(box.width / image.naturalWidth, box.height / image.naturalHeight);
    return { left: box.left, top: box.top, width: image.naturalWidth * scale, height: image.naturalHeight * scale, scale };
  }
  return { left: box.left, top: box.top, width: box.width, height: box.height, scale: box.width / image.naturalWidth };
}

// Zooms by `factor` (above 1: in) about the point at fractions (fx, fy) of
// the region from its left and top edges. Tiled images show the region
// twice: the point is taken within one copy.
function zoom(factor, fx = 0.5, fy = 0.5) {
  const r = regionOf(editor.state);
  if (r === null) return;
  const [x0, y0, x1, y1] = r;
  const w = x1 - x0, h = y1 - y0;
  const cx = x0 + fx * w, cy = y1 - fy * h;
  const nx0 = cx - fx * w / factor, ny1 = cy + fy * h / factor;
  setRegion([nx0, ny1 - h / factor, nx0 + w / factor, ny1]);
}

function setRegion(r) {
  const text = regionText(r);
  const field = $("option-region");
  if (field) { field.value = text; field.classList.remove("invalid"); }
  setValue("region", text);
}

function pointFractions(event) {
  const box = contentBox();
  if (box === null) return null;
  const copies = editor.state.view.tile ? 2 : 1;
  const fx = ((event.clientX - box.left) / box.width) * copies;
  const fy = ((event.clientY - box.top) / box.height) * copies;
  return [fx - Math.floor(fx), fy - Math.floor(fy)];
}

// The point of the plane under the pointer, as the region places it.
function showCursor(event) {
  const at = pointFractions(event);
  const r = regionOf(editor.state);
  if (at === null || r === null) return;
  const x = r[0] + at[0] * (r[2] - r[0]), y = r[3] - at[1] * (r[3] - r[1]);
  $("cursor").textContent = "x " + x.toFixed(3) + ", y " + y.toFixed(3);
}

function bindZoomAndPan() {
  const viewport = $("viewport");
  viewport.addEventListener("wheel", event => {
    event.preventDefault();
    const at = pointFractions(event) || [0.5, 0.5];
    zoom(event.deltaY < 0 ? 1.25 : 0.8, at[0], at[1]);
  }, { passive: false });
  let drag = null;
  viewport.addEventListener("pointerdown", event => {
    if (event.button !== 0 || contentBox() === null) return;
    drag = { x: event.clientX, y: event.clientY, box: contentBox(), id: event.pointerId };
    viewport.setPointerCapture(event.pointerId);
    viewport.classList.add("dragging");
  });
  viewport.addEventListener("pointermove", event => {
    showCursor(event);
    if (!drag) return;
    $("stack").style.transform = "translate(" + (event.clientX - drag.x) + "px," + (event.clientY - drag.y) + "px)";
  });
  const end = event => {
    if (!drag) return;
    const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    const box = drag.box;
    drag = null;
    viewport.classList.remove("dragging");
    $("stack").style.transform = "";
    if (Math.abs(dx) < 2 && Math.abs(dy) < 2) return;
    const r = regionOf(editor.state);
    if (r === null) return;
    // The region moves against the drag: the texture follows the pointer.
    const copies = editor.state.view.tile ? 2 : 1;
    const w = r[2] - r[0], h = r[3] - r[1];
    const sx = (dx / box.width) * copies * w, sy = (dy / box.height) * copies * h;
    setRegion([r[0] - sx, r[1] + sy, r[2] - sx, r[3] + sy]);
  };
  viewport.addEventListener("pointerup", end);
  viewport.addEventListener("pointercancel", end);
  $("zoom-in").addEventListener("click", () => zoom(1.25));
  $("zoom-out").addEventListener("click", () => zoom(0.8));
  const scaling = fit => {
    viewport.classList.toggle("fit", fit);
    viewport.classList.toggle("actual", !fit);
    $("fit").classList.toggle("pressed", fit);
    $("actual").classList.toggle("pressed", !fit);
    showSplit();
  };
  $("fit").addEventListener("click", () => scaling(true));
  $("actual").addEventListener("click", () => scaling(false));
}

// ---- Rendering ------------------------------------------------------------------------

function imageSize(state, scale) {
  const t = editor.textures.get(editor.starts.get(state.start).texture);
  const factor = Number(state.size) * scale;
  const width = Math.max(1, Math.round(t.width * factor));
  const height = Math.max(1, Math.round(t.height * factor));
  return width + "x" + height;
}

function changedOf(state) {
  const s = editor.starts.get(state.start);
  const t = editor.textures.get(s.texture);
  return t.options.map(o => o.name).filter(n => state.values[n] !== s.values[n]);
}

// The render's parameters: the start catalog, every changed option, the view.
function renderParams(state, size) {
  const s = editor.starts.get(state.start);
  const params = new URLSearchParams({ texture: s.texture, size });
  if (s.catalog) params.set("preset", s.catalog);
  for (const name of changedOf(state)) params.set(name, state.values[name]);
  for (const [name, value] of viewOptions(state)) params.set(name, value === null ? "on" : value);
  return params;
}

// The command line that writes the same image, as its list of arguments.
function commandArgs(state) {
  const s = editor.starts.get(state.start);
  const args = ["render", s.texture];
  if (s.catalog) args.push("--preset", s.catalog);
  for (const name of changedOf(state)) args.push("--" + name + "=" + state.values[name]);
  for (const [name, value] of viewOptions(state)) {
    if (value === null) args.push("--" + name);
    else args.push("--" + name + "=" + value);
  }
  args.push("--size", imageSize(state, 1));
  if (editor.presetsArgument) args.push("--presets", editor.presetsArgument);
  args.push("-o", s.texture + ".png");
  return args;
}

function showStatus(text, error) {
  $("status").textContent = text;
  $("status").classList.toggle("error", Boolean(error));
}

async function fetchImage(state, size, signal, withGeneration) {
  const params = renderParams(state, size);
  if (withGeneration) {
    params.set("client", editor.client);
    params.set("gen", String(editor.generation));
  }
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
  image.classList.remove("stale");
  image.dataset.full = full ? "1" : "0";
  image.dataset.generation = String(editor.generation);
  // The quick image is drawn at the full image's size.
  const [width, height] = imageSize(editor.state, 1).split("x").map(Number);
  const copies = editor.state.view.tile ? 2 : 1;
  if (!full) {
    image.onload = null;
    image.style.width = $("viewport").classList.contains("fit") ? "" : width * copies + "px";
  } else {
    image.style.width = "";
  }
  image.src = editor.imageUrl;
  image.onload = showSplit;
}

async function render() {
  if (editor.controller) editor.controller.abort();
  const controller = new AbortController();
  editor.controller = controller;
  editor.generation += 1;
  $("image").dataset.full = "0";
  const state = JSON.parse(snapshot());
  const args = commandArgs(state);
  $("command").textContent = "moxpreview " + args.map(a => (/^[\w.,=:;+\-\/]+$/.test(a) ? a : "'" + a + "'")).join(" ");
  $("command").dataset.args = JSON.stringify(args);
  if ($("compare").checked) renderBefore();
  try {
    const quickSize = imageSize(state, 0.25);
    const quick = await fetchImage(state, quickSize, controller.signal, true);
    showImage(quick.blob, false);
    showStatus("quick " + quickSize + ": " + quick.milliseconds + " ms; rendering " + imageSize(state, 1) + "…");
    const fullSize = imageSize(state, 1);
    const full = await fetchImage(state, fullSize, controller.signal, true);
    showImage(full.blob, true);
    const tiled = state.view.tile ? ", tiled 2×2" : "";
    showStatus("quick " + quickSize + ": " + quick.milliseconds + " ms; full " + fullSize + ": " + full.milliseconds + " ms" + tiled);
  } catch (error) {
    if (controller.signal.aborted) return; // superseded by a later change
    $("image").classList.add("stale");
    showStatus(error.message, true);
  }
}

// ---- Before and after ---------------------------------------------------------------------

async function renderBefore() {
  // The pinned state changes seldom: its image is kept until it does.
  const pinned = JSON.parse(editor.pinned);
  const key = renderParams(pinned, imageSize(pinned, 1)).toString();
  if (key === editor.beforeKey) return;
  editor.beforeKey = key;
  if (editor.beforeController) editor.beforeController.abort();
  const controller = new AbortController();
  editor.beforeController = controller;
  const before = $("before");
  before.dataset.full = "0";
  try {
    const result = await fetchImage(pinned, imageSize(pinned, 1), controller.signal, false);
    if (editor.beforeUrl) URL.revokeObjectURL(editor.beforeUrl);
    editor.beforeUrl = URL.createObjectURL(result.blob);
    before.onload = showSplit;
    before.src = editor.beforeUrl;
    before.dataset.full = "1";
    before.dataset.args = JSON.stringify(commandArgs(pinned));
  } catch (error) {
    if (controller.signal.aborted) return;
    editor.beforeKey = null;
    showStatus("before: " + error.message, true);
  }
}

// The pinned state on the left of the split, the current one on the right.
function showSplit() {
  const before = $("before");
  before.hidden = !$("compare").checked;
  if (before.hidden) return;
  const box = contentBox();
  if (box === null) return;
  const split = Number($("compare-split").value) / 100;
  const frame = before.getBoundingClientRect();
  const right = frame.width - box.width * split;
  before.style.clipPath = "inset(0 " + Math.max(0, right) + "px 0 0)";
  if (!$("viewport").classList.contains("fit")) before.style.width = $("image").getBoundingClientRect().width + "px";
  else before.style.width = "";
}

function bindCompare() {
  $("compare").addEventListener("change", () => {
    if ($("compare").checked) renderBefore();
    showSplit();
  });
  $("compare-split").addEventListener("input", showSplit);
  $("pin").addEventListener("click", () => {
    editor.pinned = snapshot();
    if ($("compare").checked) renderBefore();
  });
}

// ---- Start points and saving --------------------------------------------------------------

function chooseStart(key) {
  const s = editor.starts.get(key);
  const previous = editor.state;
  const sameTexture = previous && editor.starts.get(previous.start).texture === s.texture;
  if (previous) record("start");
  editor.state = {
    start: key,
    size: $("size").value,
    values: Object.assign({}, s.values),
    view: sameTexture ? previous.view : Object.assign(defaultView(), previous ? { tile: previous.view.tile, seamless: previous.view.seamless } : {}),
  };
  editor.pinned = snapshot();
  $("start").value = key;
  showStart();
  buildControls();
  render();
}

function showStart() {
  const s = start();
  $("save-from").textContent = s.catalog
    ? "The new preset inherits from " + s.catalog + " and holds only the changed values; it is saved in " + editor.saveFolder + "."
    : "Saving needs a preset or a family catalog to start from.";
  $("save-button").disabled = !s.catalog;
}

async function loadStarts(selectKey) {
  const [table, presets] = await Promise.all([getJson("/api/textures"), getJson("/api/presets")]);
  editor.textures = new Map(table.textures.map(t => [t.name, t]));
  editor.starts = new Map();
  editor.presetsArgument = presets.presetsArgument || "";
  editor.saveFolder = presets.saveFolder || "";
  editor.ramps = presets.presets.filter(p => p.texture === "ramp").map(p => p.name);
  const ramps = $("view-ramp");
  ramps.replaceChildren(...editor.ramps.map(name => new Option(name, name)));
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
  // Broken presets are shown, with their first problem, but cannot be chosen.
  const broken = presets.presets.filter(p => p.error !== undefined);
  if (broken.length > 0) {
    const group = document.createElement("optgroup");
    group.label = "broken presets";
    for (const preset of broken) {
      const option = new Option(preset.name + " (broken: " + preset.error.split("\n")[0] + ")", "");
      option.disabled = true;
      option.title = preset.error;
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
  const body = new URLSearchParams({ name, from: start().catalog, description: $("save-description").value });
  for (const o of texture().options) body.set(o.name, editor.state.values[o.name]);
  message.classList.remove("error");
  message.textContent = "saving…";
  try {
    const response = await fetch("/api/presets", { method: "POST", body, headers: pageHeaders });
    if (!response.ok) throw new Error((await response.text()).trim());
    const saved = await response.json();
    // The new preset becomes the start; the view stays.
    const view = editor.state.view;
    await loadStarts("preset:" + name);
    editor.state.view = view;
    showView();
    render();
    message.textContent = "Saved " + saved.file + ".";
  } catch (error) {
    message.classList.add("error");
    message.textContent = error.message;
  }
}

document.addEventListener("DOMContentLoaded", () => {
  $("start").addEventListener("change", () => chooseStart($("start").value));
  $("size").addEventListener("change", () => {
    record("size");
    editor.state.size = $("size").value;
    render();
  });
  $("save").addEventListener("submit", save);
  $("save-name").addEventListener("input", () => { $("save-message").textContent = ""; });
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  document.addEventListener("keydown", event => {
    const typing = event.target instanceof HTMLInputElement && event.target.type === "text";
    if (typing) return;
    // +, - zoom, 0 fits, 1 shows 1:1, when no field takes the key.
    const keys = { "+": "zoom-in", "=": "zoom-in", "-": "zoom-out", "0": "fit", "1": "actual" };
    const onRange = event.target instanceof HTMLInputElement && event.target.type === "range";
    if (!event.ctrlKey && !event.metaKey && !event.altKey && !onRange && keys[event.key]) {
      event.preventDefault();
      $(keys[event.key]).click();
      return;
    }
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === "z" && !event.shiftKey) { event.preventDefault(); undo(); }
    else if ((key === "z" && event.shiftKey) || key === "y") { event.preventDefault(); redo(); }
  });
  bindView();
  bindStrip();
  bindZoomAndPan();
  bindCompare();
  const wanted = new URLSearchParams(location.search).get("preset");
  loadStarts(wanted ? "preset:" + wanted : "preset:WhiteMarble").catch(error => showStatus(error.message, true));
});
