// The live editor: controls built from the texture table the server sends
// (/api/textures), a start point from the presets (/api/presets), and the
// image rendered by the server (/api/render) at a quarter of the size first,
// then in full. A change aborts the renders in flight and raises the
// generation number, which tells the server to drop them too.
//
// Everything the texture depends on is one state: the start point, the option
// texts and the view (ramp, normal map, levels, tiles). Every change records
// the state before it, so undo and redo step through whole states; the
// shown command line is written from the same state as the render request.
// Zoom, pan and the display scale are the camera: they choose which part of
// the plane is shown (--region) and how large, but are no step of the
// history, no part of a saved preset, and the before/after comparison shows
// both states through the same camera. State and camera live in the URL's
// fragment, the history in the tab's session storage.
"use strict";

const editor = {
  textures: new Map(), // name -> texture from /api/textures
  starts: new Map(),   // start key -> {catalog, texture, values}
  ramps: [],           // names of the ramp presets
  presetsArgument: "", // the folder to name with --presets, when not a default one
  presetInfo: new Map(), // preset name -> {own, folder, parent, ...} from /api/presets
  saveFolder: "",
  state: null,         // {start, size, values, view}
  camera: { region: null, fit: true }, // region: the plane shown, null for the texture's own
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

// Hue (degrees), saturation and value of linear r,g,b, and back: value is
// the largest channel, so linear values above 1 keep their size.
function hsvOf(rgb) {
  const [r, g, b] = rgb, v = Math.max(r, g, b), d = v - Math.min(r, g, b);
  const s = v > 0 ? d / v : 0;
  let h = 0;
  if (d > 0) h = v === r ? ((g - b) / d + 6) % 6 : v === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h * 60, s, v];
}
function rgbOf([h, s, v]) {
  const f = n => { const k = (n + h / 60) % 6; return v - v * s * Math.max(0, Math.min(k, 4 - k, 1)); };
  return [f(5), f(3), f(1)];
}
function hsvText(text) {
  const rgb = numbersOf(text);
  if (rgb === null || rgb.length !== 3) return "";
  return hsvOf(rgb).map((v, i) => String(Number(v.toPrecision(i === 0 ? 5 : 6)))).join(",");
}
function colorOfHsv(text) {
  const hsv = numbersOf(text);
  if (hsv === null || hsv.length !== 3 || hsv[1] < 0 || hsv[1] > 1 || hsv[2] < 0) return null;
  hsv[0] = ((hsv[0] % 360) + 360) % 360;
  return rgbOf(hsv).map(floatText).join(",");
}

// ---- State and history --------------------------------------------------------

function texture() { return editor.textures.get(editor.starts.get(editor.state.start).texture); }
function start() { return editor.starts.get(editor.state.start); }

function defaultView() {
  return { mode: "grey", ramp: editor.ramps[0] || "", strength: "0.1", levels: false, low: "0", high: "1", tile: false, seamless: false, band: DEFAULT_BAND };
}

// The share of the image the seamless view blends over, unless set.
const DEFAULT_BAND = "0.25";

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
  afterRequests();
}

// What only the page keeps (the link, the stored history, the export
// command, the chessboard's note) is brought up to date once the renders of
// a change are asked for, not before: the input reaches the server first.
let pendingBookkeeping = 0;
function afterRequests() {
  if (pendingBookkeeping) return;
  pendingBookkeeping = setTimeout(keepBooks, 0);
}
function keepBooks() {
  clearTimeout(pendingBookkeeping);
  pendingBookkeeping = 0;
  if (!editor.state) return;
  showExportCommand();
  showPeriod();
  saveLink();
  saveHistory();
}

// A state the page can show: its start is still listed.
function usable(json) {
  try { return editor.starts.has(JSON.parse(json).start); } catch (error) { return false; }
}

// The controls are rebuilt; the one that had the focus gets it back.
function keepingFocus(rebuild) {
  const id = document.activeElement && document.activeElement.id;
  rebuild();
  const again = id && $(id);
  if (again && !again.disabled && again.offsetParent !== null) again.focus();
  else if (id && /^reset-/.test(id) && $(id.replace(/^reset-/, "option-"))) $(id.replace(/^reset-/, "option-")).focus();
}

function restore(json) {
  editor.state = JSON.parse(json);
  $("start").value = editor.state.start;
  $("size").value = editor.state.size;
  showStart();
  editor.lastChange = { key: "", time: 0 };
  updateHistoryButtons();
  keepingFocus(buildControls);
  render();
}

function undo() {
  if (editor.history.length === 0 || !usable(editor.history[editor.history.length - 1])) return;
  editor.future.push(snapshot());
  restore(editor.history.pop());
}

function redo() {
  if (editor.future.length === 0 || !usable(editor.future[editor.future.length - 1])) return;
  editor.history.push(snapshot());
  restore(editor.future.pop());
}

// ---- State that survives a reload --------------------------------------------------

const HISTORY_KEY = "moxpreview-history";
const MAX_HISTORY = 200;

// The state and the camera in the URL's fragment: a reload, back and
// forward, or a copied link show the same. Only changed values are written.
function linkOf() {
  const s = start();
  const values = {};
  for (const name of changedNames()) values[name] = editor.state.values[name];
  const object = typeof objectLink === "function" ? objectLink() : undefined;
  return "#" + encodeURIComponent(JSON.stringify({ start: editor.state.start, size: editor.state.size, values, view: editor.state.view, camera: editor.camera, texture: s.texture, object }));
}

function saveLink() {
  if (!editor.state) return;
  const link = linkOf();
  if (location.hash !== link) history.replaceState(null, "", link);
  editor.link = link;
}

// The state a fragment describes, or null when it names no listed start.
function stateOfLink(hash) {
  let link;
  try { link = JSON.parse(decodeURIComponent(hash.replace(/^#/, ""))); } catch (error) { return null; }
  if (!link || typeof link !== "object" || !editor.starts.has(link.start)) return null;
  const s = editor.starts.get(link.start);
  if (link.texture !== s.texture) return null;
  const values = Object.assign({}, s.values);
  for (const [name, text] of Object.entries(link.values || {}))
    if (typeof text === "string" && Object.prototype.hasOwnProperty.call(values, name)) values[name] = text;
  const region = link.camera && Array.isArray(link.camera.region) && link.camera.region.length === 4 &&
    link.camera.region.every(Number.isFinite) ? link.camera.region : null;
  return {
    object: link.object,
    state: { start: link.start, size: ["0.5", "1", "2"].includes(link.size) ? link.size : "1", values, view: Object.assign(defaultView(), link.view || {}) },
    camera: { region, fit: !(link.camera && link.camera.fit === false) },
  };
}

function applyLink(hash) {
  const linked = stateOfLink(hash);
  if (linked === null) return false;
  editor.state = linked.state;
  editor.camera = linked.camera;
  if (typeof applyObjectLink === "function") applyObjectLink(linked.object);
  editor.pinned = JSON.stringify(Object.assign({}, linked.state, { values: Object.assign({}, start().values) }));
  $("start").value = editor.state.start;
  $("size").value = editor.state.size;
  showStart();
  buildControls();
  render();
  return true;
}

// Undo and redo survive a reload within the tab.
function saveHistory() {
  if (!editor.state) return;
  try {
    sessionStorage.setItem(HISTORY_KEY, JSON.stringify({
      history: editor.history.slice(-MAX_HISTORY), future: editor.future.slice(-MAX_HISTORY), pinned: editor.pinned }));
  } catch (error) { /* storage full or off: the history lives on in the page */ }
}

function loadHistory() {
  let kept;
  try { kept = JSON.parse(sessionStorage.getItem(HISTORY_KEY) || "null"); } catch (error) { kept = null; }
  if (!kept) return;
  editor.history = (kept.history || []).filter(usable);
  editor.future = (kept.future || []).filter(usable);
  if (kept.pinned && usable(kept.pinned)) editor.pinned = kept.pinned;
  updateHistoryButtons();
}

// Changes not saved as a preset: leaving the page asks first.
function unsaved() { return Boolean(editor.state) && changedNames().length > 0; }

// Sets one option's text, as one step of the history, and renders. The
// control that made the change shows the text already; the others are
// rebuilt when a change comes from elsewhere (undo, reset).
function setValue(name, text) {
  if (editor.state.values[name] === text) return;
  record("value:" + name);
  editor.state.values[name] = text;
  const hsv = $("hsv-" + name);
  if (hsv && document.activeElement !== hsv) hsv.value = hsvText(text);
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
  if (isPresence(option)) {
    // On or off: -1 leaves the colour out, any other value keeps it.
    field.type = "checkbox";
    field.checked = text.trim() !== "-1";
    field.setAttribute("aria-label", option.name + " present");
    field.addEventListener("change", () => setValue(option.name, field.checked ? "0" : "-1"));
  } else if (option.kind === "scalar" || option.kind === "integer") {
    const slider = document.createElement("input");
    slider.type = "range";
    slider.id = "slider-" + option.name;
    slider.min = option.kind === "integer" ? option.min : option.low;
    slider.max = option.kind === "integer" ? option.max : option.high;
    slider.step = option.kind === "integer" ? 1 : option.step;
    slider.value = text;
    slider.setAttribute("aria-label", option.name);
    slider.addEventListener("input", () => { field.value = slider.value; check(); setLinked(option.name, slider.value); });
    field.type = "text";
    field.inputMode = "decimal";
    field.className = "number";
    field.addEventListener("input", () => {
      if (!check()) return; // marked, and not sent
      slider.value = field.value;
      setLinked(option.name, field.value.trim());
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
    picker.setAttribute("aria-label", option.name + " colour picker");
    // The exact text stays until another colour is picked: opening the
    // picker, or picking the colour it shows, changes nothing.
    picker.addEventListener("input", () => {
      if (picker.value === colorToHex(editor.state.values[option.name])) return;
      field.value = hexToColor(picker.value);
      check();
      setValue(option.name, field.value);
    });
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
    const hsv = document.createElement("input");
    hsv.type = "text";
    hsv.id = "hsv-" + option.name;
    hsv.className = "hsv-text";
    hsv.value = hsvText(text);
    hsv.title = "hue in degrees, saturation 0..1 and value (the largest linear channel)";
    hsv.setAttribute("aria-label", option.name + " as hue, saturation, value");
    hsv.addEventListener("input", () => {
      const rgb = colorOfHsv(hsv.value);
      hsv.classList.toggle("invalid", rgb === null);
      if (rgb === null) return;
      field.value = rgb;
      check();
      picker.value = colorToHex(rgb);
      setValue(option.name, rgb);
    });
    const hsvUnit = document.createElement("span");
    hsvUnit.className = "unit";
    hsvUnit.textContent = "HSV";
    inputs.push(picker);
    inputs.push(field, unit, hsv, hsvUnit);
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
  reset.setAttribute("aria-label", "reset " + option.name);
  reset.addEventListener("click", () => {
    setValue(option.name, start().values[option.name]);
    keepingFocus(buildControls);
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

// An option the texture never reads is not shown; a presence is a switch.
function isUnread(option) { return option.unread === true; }
function isPresence(option) { return option.kind === "scalar" && option.low === -1 && option.high === 1 && option.step === 1; }

// Options that move together while their link is on (the texture table's
// pairs: the chessboard's two edge sizes).
function linkedPairs() {
  return texture().options.filter(o => o.pairedWith).map(o => [o.name, o.pairedWith]);
}
function linkedWith(name) {
  const pair = linkedPairs().find(p => p.includes(name));
  return pair && $("link-" + pair[0]) && $("link-" + pair[0]).checked ? pair.find(n => n !== name) : null;
}

function setLinked(name, text) {
  const other = linkedWith(name);
  if (other && editor.state.values[other] !== text) {
    record("value:" + name);
    editor.state.values[other] = text;
    for (const prefix of ["option-", "slider-"]) if ($(prefix + other)) $(prefix + other).value = text;
    refreshRow(other);
  }
  setValue(name, text);
  showPeriod();
}

// A chessboard's tile period in plane units, and the tiles the region shows.
function showPeriod() {
  const note = $("period-note");
  if (!note) return;
  const v = editor.state.values, r = regionOf(editor.state);
  const px = (Number(v["tile-size-x"]) + Number(v["edge-size-x"])) / 10;
  const py = (Number(v["tile-size-y"]) + Number(v["edge-size-y"])) / 10;
  const fmt = x => String(Number(x.toPrecision(4)));
  note.textContent = "A tile repeats every " + fmt(px) + " × " + fmt(py) + " plane units (tile size plus edge size, over 10)" +
    (r ? "; the region shown holds about " + fmt(Math.abs(r[2] - r[0]) / px) + " × " + fmt(Math.abs(r[3] - r[1]) / py) + " tiles." : ".");
}

// A row per option; a ramp key's position shares the row of its colour.
function buildControls() {
  const panel = $("options");
  panel.replaceChildren();
  const rows = new Map();
  for (const option of texture().options) {
    if (isUnread(option)) continue;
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
  addChessboardNotes(rows);
  $("save-name").placeholder = "My" + texture().name.split("-").map(w => w[0].toUpperCase() + w.slice(1)).join("");
  showView();
  buildStrip();
}

function addChessboardNotes(rows) {
  for (const [first, second] of linkedPairs()) addLink(rows.get(second), first, second);
  const edge = rows.get("edge-size-y");
  if (!edge || !rows.get("tile-size-x")) return;
  const note = document.createElement("p");
  note.className = "note";
  note.id = "period-note";
  edge.querySelector(".inputs").append(note);
  showPeriod();
}

// A check box under `row` that moves the pair `first`, `second` as one.
function addLink(row, first, second) {
  if (!row) return;
  const link = document.createElement("label");
  link.className = "link";
  const box = document.createElement("input");
  box.type = "checkbox";
  box.id = "link-" + first;
  box.checked = editor.linkEdges !== false && editor.state.values[first] === editor.state.values[second];
  box.addEventListener("change", () => {
    editor.linkEdges = box.checked;
    if (box.checked) setLinked(second, editor.state.values[first]);
  });
  link.append(box, " " + first.replace(/-[^-]*$/, "").replace(/-/g, " ") + "s linked");
  row.querySelector(".inputs").append(link);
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
  $("view-low").value = view.low;
  $("view-high").value = view.high;
  $("view-low").disabled = $("view-high").disabled = !view.levels;
  showLevelsHandles();
  $("view-seamless").checked = view.seamless;
  $("view-band-label").hidden = !view.seamless;
  $("view-band").value = view.band || DEFAULT_BAND;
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
  if (scalar && view.levels) options.push(["levels", view.low + "," + view.high]);
  if (view.tile) options.push(["tile", null]);
  if (view.seamless) options.push(["seamless", null]);
  if (view.seamless && view.band && view.band !== DEFAULT_BAND) options.push(["seamless-band", view.band]);
  // The 3D view adds its own and leaves out what only the flat image shows.
  const shown = typeof objectViewOptions === "function" ? objectViewOptions(state, options) : options;
  const seamless = shown.some(([name]) => name === "seamless");
  return shown.filter(([name]) => seamless || name !== "seamless-band");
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
  $("view-band").addEventListener("input", () => {
    const field = $("view-band"), band = Number(field.value);
    const valid = isNumber(field.value) && band > 0 && band <= 0.5;
    field.classList.toggle("invalid", !valid);
    if (valid) setView({ band: field.value.trim() });
  });
  // The two handles over the histogram: each stops short of the other.
  for (const id of ["levels-low", "levels-high"]) {
    $(id).addEventListener("input", () => {
      const step = Number($("levels-low").step);
      let low = Number($("levels-low").value), high = Number($("levels-high").value);
      if (id === "levels-low" && low >= high) low = high - step;
      if (id === "levels-high" && high <= low) high = low + step;
      const text = v => floatText(Number(v.toPrecision(6)));
      setView({ levels: true, low: text(low), high: text(high) });
    });
  }
}

// ---- Levels over a histogram ---------------------------------------------------

function showLevelsHandles() {
  const h = editor.histogram, view = editor.state.view;
  const least = h ? Math.min(h.least, Number(view.low)) : Math.min(0, Number(view.low));
  const largest = h ? Math.max(h.largest, Number(view.high)) : Math.max(1, Number(view.high));
  for (const id of ["levels-low", "levels-high"]) {
    $(id).min = least;
    $(id).max = largest;
    $(id).step = (largest - least) / 1000;
  }
  $("levels-low").value = view.levels ? view.low : least;
  $("levels-high").value = view.levels ? view.high : largest;
}

// The histogram of the texture's values (before levels), drawn under the
// handles, and a note when many pixels are clipped.
async function updateHistogram(state, size, signal) {
  if (!editor.textures.get(editor.starts.get(state.start).texture).scalar) { editor.histogram = null; return; }
  const params = renderParams(state, size);
  for (const name of ["ramp", "normal-map", "tile"]) params.delete(name);
  const response = await fetch("/api/histogram?" + params.toString(), { signal, headers: pageHeaders });
  if (!response.ok) return;
  const h = await response.json();
  editor.histogram = h;
  const canvas = $("histogram"), context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  const top = Math.max(...h.bins, 1);
  context.fillStyle = "#789";
  h.bins.forEach((count, i) => {
    const bar = Math.sqrt(count / top) * canvas.height;
    const x = (i / h.bins.length) * canvas.width;
    context.fillRect(x, canvas.height - bar, canvas.width / h.bins.length + 0.5, bar);
  });
  canvas.dataset.clipped = String(h.clipped);
  showLevelsHandles();
  const share = n => Math.round((100 * n) / h.pixels);
  const view = state.view;
  const note = h.clipped / h.pixels > CLIPPED_NOTE
    ? share(h.clipped) + "% of the pixels lie at or beyond " + (view.levels ? "the levels (" + view.low + ", " + view.high + ")" : "0 and 1") +
      " and show flat black or white" + (h.zeros + h.ones > 0 ? "; " + share(h.zeros + h.ones) + "% are exactly 0 or 1, clamped by the library" : "") + "."
    : "";
  $("levels-note").textContent = note;
}
// The share of clipped pixels above which the page says so.
const CLIPPED_NOTE = 0.05;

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
    picker.setAttribute("aria-label", "key " + k + " colour");
    picker.addEventListener("input", () => {
      if (picker.value === colorToHex(editor.state.values["color" + k])) return;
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
      // A key stops at its neighbours: the ramp reads keys in their order.
      const move = e => setKeyPosition(k, String(keptInOrder(k, stripPosition(e))));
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

// The position of each key, NaN for one left out (outside 0..1).
function keyPositions(values) {
  return [0, 1, 2, 3, 4].map(k => {
    const p = Number(values["position" + k]);
    return p >= 0 && p <= 1 ? p : NaN;
  });
}

// The nearest present keys before and after key k, in key order.
function neighbours(positions, k) {
  let low = 0, high = 1;
  for (let j = k - 1; j >= 0; j -= 1) if (!Number.isNaN(positions[j])) { low = positions[j]; break; }
  for (let j = k + 1; j < 5; j += 1) if (!Number.isNaN(positions[j])) { high = positions[j]; break; }
  return [low, high];
}

function keptInOrder(k, t) {
  const [low, high] = neighbours(keyPositions(editor.state.values), k);
  return low <= high ? Math.min(high, Math.max(low, t)) : t;
}

// A double click on the strip brings back a key left out whose neighbours
// hold the point between them, there.
function bindStrip() {
  $("ramp-track").addEventListener("dblclick", event => {
    const t = stripPosition(event), positions = keyPositions(editor.state.values);
    for (let k = 0; k < 5; k += 1) {
      if (!Number.isNaN(positions[k])) continue;
      const [low, high] = neighbours(positions, k);
      if (t < low || t > high) continue;
      setKeyPosition(k, String(t));
      return;
    }
    $("ramp-order").textContent = "No key left out lies between keys around " + t + ": the ramp reads keys in their order.";
  });
  $("ramp-sort").addEventListener("click", sortKeys);
}

// The keys the library reaches, as ComputeRampColor reads them: the present
// keys in key order; each point takes the first key at or above it and the
// one before. Found by walking the strip's points.
function usedKeys(positions) {
  const present = [0, 1, 2, 3, 4].filter(k => !Number.isNaN(positions[k]));
  const used = new Set();
  if (present.length === 0) return used;
  used.add(present[0]);
  for (let i = 0; i <= 1024; i += 1) {
    const x = i / 1024;
    let j = present.length;
    for (let m = present.length - 1; m >= 0; m -= 1) if (positions[present[m]] >= x) j = m;
    if (j === 0) used.add(present[0]);
    else if (j === present.length) used.add(present[present.length - 1]);
    else { used.add(present[j]); if (x > positions[present[j - 1]]) used.add(present[j - 1]); }
  }
  return used;
}

// The keys out of order, as the page says them, or "".
function orderProblem(positions) {
  const present = [0, 1, 2, 3, 4].filter(k => !Number.isNaN(positions[k]));
  for (let i = 1; i < present.length; i += 1) {
    const a = present[i - 1], b = present[i];
    if (positions[b] < positions[a])
      return "Key " + b + " (" + positions[b] + ") lies before key " + a + " (" + positions[a] +
        "): the ramp reads keys in their order and never sorts them, so the strip shows what it uses.";
  }
  return "";
}

// Puts the present keys in the order of their positions, as one step: the
// order the library reads becomes the order shown.
function sortKeys() {
  const values = editor.state.values, positions = keyPositions(values);
  const present = [0, 1, 2, 3, 4].filter(k => !Number.isNaN(positions[k]));
  const sorted = present.map(k => [values["position" + k], values["color" + k]])
    .sort((a, b) => Number(a[0]) - Number(b[0]));
  record("sort-keys");
  present.forEach((k, i) => {
    values["position" + k] = sorted[i][0];
    values["color" + k] = sorted[i][1];
  });
  editor.lastChange = { key: "", time: 0 };
  keepingFocus(buildControls);
  render();
}

// The five keys' texts, as the strip's render asks for them.
function rampKeyTexts(values) {
  const keys = [];
  for (let k = 0; k < 5; k += 1) keys.push(["color" + k, values["color" + k]], ["position" + k, values["position" + k]]);
  return keys;
}

// The markers at the keys' positions (a key at -1, left out, is hidden) and
// the strip itself, rendered by the library as the ramp texture.
function updateStrip() {
  if ($("ramp-strip").hidden) return;
  const values = editor.state.values;
  const positions = keyPositions(values), used = usedKeys(positions);
  // Swatches closer than their width go on rows of their own.
  const track = $("ramp-track").getBoundingClientRect().width || 400;
  const gap = 34 / track;
  const lastOnLane = [];
  let lanes = 1;
  const order = [0, 1, 2, 3, 4].filter(k => !Number.isNaN(positions[k])).sort((a, b) => positions[a] - positions[b]);
  const laneOf = {};
  for (const k of order) {
    let lane = 0;
    while (lastOnLane[lane] !== undefined && positions[k] - lastOnLane[lane] < gap) lane += 1;
    lastOnLane[lane] = positions[k];
    laneOf[k] = lane;
    lanes = Math.max(lanes, lane + 1);
  }
  for (let k = 0; k < 5; k += 1) {
    const key = $("strip-key-" + k);
    key.hidden = Number.isNaN(positions[k]);
    key.style.left = ((key.hidden ? 0 : positions[k]) * 100) + "%";
    key.style.top = ((laneOf[k] || 0) * 1.9) + "em";
    key.classList.toggle("unused", !key.hidden && !used.has(k));
    $("strip-grip-" + k).title = "key " + k + (used.has(k) ? "" : " (not reached by the ramp: a key after it lies before it)") + ": drag along the strip";
    $("strip-color-" + k).value = colorToHex(values["color" + k]);
  }
  $("ramp-keys").style.height = (lanes * 1.9 + 1.3) + "em";
  const problem = orderProblem(positions);
  $("ramp-order").textContent = problem;
  $("ramp-sort").hidden = problem === "";
  if (editor.stripController) editor.stripController.abort();
  const controller = new AbortController();
  editor.stripController = controller;
  const params = new URLSearchParams({ texture: "ramp", size: "256x8" });
  const keys = rampKeyTexts(values);
  for (const [name, text] of keys) params.set(name, text);
  fetch("/api/render?" + params.toString(), { signal: controller.signal, headers: pageHeaders })
    .then(response => (response.ok ? response.blob() : null))
    .then(blob => {
      if (!blob || controller.signal.aborted) return;
      if (editor.stripUrl) URL.revokeObjectURL(editor.stripUrl);
      editor.stripUrl = URL.createObjectURL(blob);
      $("ramp-image").src = editor.stripUrl;
      $("ramp-image").dataset.keys = JSON.stringify(keys);
    })
    .catch(() => {});
}

// ---- Zoom and pan: the camera ----------------------------------------------------

// The region of the plane shown: the camera's, else the texture's own.
function regionOf(state) { return editor.camera.region || numbersOf(state.values.region); }

function regionText(r) {
  return r.map(v => floatText(Math.abs(v) < 1e-6 ? 0 : Number(v.toPrecision(6)))).join(",");
}

// The image content's rectangle on the screen and its scale (screen pixels
// per image pixel): scaled to fit (centred), or one to one.
function contentBox() {
  const image = $("image");
  const box = image.getBoundingClientRect();
  if (!image.naturalWidth) return null;
  if (editor.camera.fit) {
    // Never scaled up beyond whole screen pixels per image pixel at 1:1 and
    // above: the image is drawn pixelated, or rendered at the display size.
    const scale = Math.min(box.width / image.naturalWidth, box.height / image.naturalHeight);
    const width = image.naturalWidth * scale, height = image.naturalHeight * scale;
    return { left: box.left + (box.width - width) / 2, top: box.top + (box.height - height) / 2, width, height, scale };
  }
  return { left: box.left, top: box.top, width: box.width, height: box.height, scale: box.width / image.naturalWidth };
}

// Zooms by `factor` (above 1: in) about the point at fractions (fx, fy) of
// the region from its left and top edges. Tiled images show the region
// twice: the point is taken within one copy.
function zoom(factor, fx = 0.5, fy = 0.5) {
  const r = regionOf(editor.state);
  if (r === null || !(factor > 0)) return;
  const [x0, y0, x1, y1] = r;
  const w = x1 - x0, h = y1 - y0;
  const cx = x0 + fx * w, cy = y1 - fy * h;
  const nx0 = cx - fx * w / factor, ny1 = cy + fy * h / factor;
  setRegion([nx0, ny1 - h / factor, nx0 + w / factor, ny1]);
}

// Moves the region by fractions of its size (the texture moves the other way).
function pan(fx, fy) {
  const r = regionOf(editor.state);
  if (r === null) return;
  const sx = fx * (r[2] - r[0]), sy = fy * (r[3] - r[1]);
  setRegion([r[0] + sx, r[1] + sy, r[2] + sx, r[3] + sy]);
}

function setRegion(r) {
  editor.camera.region = r.every(Number.isFinite) ? r : null;
  render();
}

function setFit(fit) {
  editor.camera.fit = fit;
  showCamera();
  showSplit();
  saveLink();
}

function showCamera() {
  const viewport = $("viewport"), fit = editor.camera.fit;
  viewport.classList.toggle("fit", fit);
  viewport.classList.toggle("actual", !fit);
  $("fit").classList.toggle("pressed", fit);
  $("actual").classList.toggle("pressed", !fit);
  $("fit").setAttribute("aria-pressed", String(fit));
  $("actual").setAttribute("aria-pressed", String(!fit));
  $("home").disabled = editor.camera.region === null;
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

// A wheel event's scroll in pixels, whatever unit it counts in.
const LINE_PIXELS = 16;
function wheelPixels(event) {
  if (event.deltaMode === 1) return event.deltaY * LINE_PIXELS;
  if (event.deltaMode === 2) return event.deltaY * $("viewport").clientHeight;
  return event.deltaY;
}

// Zoom in proportion to the scroll: 1.25 times a 100-pixel notch of a mouse
// wheel, so that a trackpad's many small events add up to the same. A pinch
// arrives as a wheel event with ctrlKey, in smaller steps.
function wheelFactor(event) {
  const pixels = Math.max(-1000, Math.min(1000, wheelPixels(event)));
  return Math.pow(1.25, -pixels / (event.ctrlKey ? 25 : 100));
}

function bindZoomAndPan() {
  const viewport = $("viewport");
  viewport.addEventListener("wheel", event => {
    event.preventDefault();
    const at = pointFractions(event) || [0.5, 0.5];
    zoom(wheelFactor(event), at[0], at[1]);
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
    // The region moves against the drag: the texture follows the pointer.
    const copies = editor.state.view.tile ? 2 : 1;
    pan(-(dx / box.width) * copies, (dy / box.height) * copies);
  };
  viewport.addEventListener("pointerup", end);
  viewport.addEventListener("pointercancel", end);
  $("zoom-in").addEventListener("click", () => zoom(1.25));
  $("zoom-out").addEventListener("click", () => zoom(0.8));
  $("home").addEventListener("click", () => { editor.camera.region = null; render(); });
  $("fit").addEventListener("click", () => setFit(true));
  $("actual").addEventListener("click", () => setFit(false));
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

// The texture's options as the render asks for them: every changed one,
// and the camera's region in place of the texture's own.
function optionPairs(state) {
  const pairs = changedOf(state).filter(n => !(n === "region" && editor.camera.region)).map(n => [n, state.values[n]]);
  if (editor.camera.region) pairs.push(["region", regionText(editor.camera.region)]);
  return pairs;
}

// The render's parameters: the start catalog, the options, the view.
function renderParams(state, size) {
  const s = editor.starts.get(state.start);
  const params = new URLSearchParams({ texture: s.texture, size });
  if (s.catalog) params.set("preset", s.catalog);
  for (const [name, value] of optionPairs(state)) params.set(name, value);
  for (const [name, value] of viewOptions(state)) params.set(name, value === null ? "on" : value);
  return params;
}

// The command line that writes the same image, as its list of arguments.
function commandArgs(state) {
  const s = editor.starts.get(state.start);
  const args = ["render", s.texture];
  if (s.catalog) args.push("--preset", s.catalog);
  for (const [name, value] of optionPairs(state)) args.push("--" + name + "=" + value);
  for (const [name, value] of viewOptions(state)) {
    if (value === null) args.push("--" + name);
    else args.push("--" + name + "=" + value);
  }
  args.push("--size", imageSize(state, 1));
  if (editor.presetsArgument) args.push("--presets", editor.presetsArgument);
  args.push("-o", s.texture + ".png");
  return args;
}

// The size of the image shown: a tiled view shows the tile twice each way.
function shownSize(state, size) {
  if (!state.view.tile) return size;
  const [w, h] = size.split("x").map(Number);
  return 2 * w + "x" + 2 * h + " (a tile of " + size + " 2×2)";
}

// The status line; the announced copy changes only once a render is done
// (or failed), so a screen reader hears each result once.
// ---- Export: the texture's file, never the tiled view -------------------------------

const EXPORT_FORMATS = {
  png8: { format: "png", args: [] },
  png16: { format: "png", args: ["--depth", "16"], params: { depth: "16" } },
  exr: { format: "exr", args: ["--format", "exr"], params: { format: "exr" } },
  pfm: { format: "pfm", args: ["--format", "pfm"], params: { format: "pfm" } },
};

function exportSize(state) {
  const text = $("export-size").value.trim();
  if (text === "") return imageSize(state, 1);
  const match = text.match(/^(\d{1,5})(?:x(\d{1,5}))?$/);
  return match ? match[1] + "x" + (match[2] || match[1]) : null;
}

// The command that writes the exported file, and the file's name.
function exportArgs(state, size) {
  const chosen = EXPORT_FORMATS[$("export-format").value];
  const args = commandArgs(state).filter(a => a !== "--tile");
  args[args.indexOf("--size") + 1] = size;
  const output = args.indexOf("-o");
  args.splice(output, 2, ...chosen.args, "-o", start().texture + "." + chosen.format);
  return args;
}

function showExportCommand() {
  const size = exportSize(editor.state);
  $("export-size").classList.toggle("invalid", size === null);
  if (size === null) return;
  const args = exportArgs(editor.state, size);
  $("export-command").textContent = commandText(args);
  $("export-command").dataset.args = JSON.stringify(args);
}

async function exportFile(event) {
  event.preventDefault();
  const state = JSON.parse(snapshot()), size = exportSize(state);
  if (size === null) return;
  const chosen = EXPORT_FORMATS[$("export-format").value];
  const params = renderParams(state, size);
  params.delete("tile");
  for (const [name, value] of Object.entries(chosen.params || {})) params.set(name, value);
  const args = exportArgs(state, size);
  const message = $("export-message");
  message.classList.remove("error");
  message.textContent = "rendering " + size + "…";
  try {
    const response = await fetch("/api/export?" + params.toString(), { headers: pageHeaders });
    if (!response.ok) throw new Error((await response.text()).trim());
    const blob = await response.blob();
    const link = $("export-link");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(blob);
    link.download = args[args.length - 1];
    link.dataset.args = JSON.stringify(args);
    link.click();
    message.textContent = "downloaded " + link.download + " (" + blob.size + " bytes)";
  } catch (error) {
    message.classList.add("error");
    message.textContent = error.message;
  }
}

function commandText(args) {
  return "moxpreview " + args.map(a => (/^[\w.,=:;+\-\/]+$/.test(a) ? a : "'" + a + "'")).join(" ");
}

function showStatus(text, error, passing) {
  $("status").textContent = text;
  $("status").classList.toggle("error", Boolean(error));
  if (!passing) $("announce").textContent = text;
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
    image.style.width = editor.camera.fit ? "" : width * copies + "px";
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
  $("command").textContent = commandText(args);
  $("command").dataset.args = JSON.stringify(args);
  showCamera();
  try {
    const quickSize = imageSize(state, 0.25);
    const quickImage = fetchImage(state, quickSize, controller.signal, true);
    updateHistogram(state, quickSize, controller.signal).catch(() => {});
    if ($("compare").checked) renderBefore();
    afterRequests();
    const quick = await quickImage;
    showImage(quick.blob, false);
    showStatus("quick " + shownSize(state, quickSize) + ": " + quick.milliseconds + " ms; rendering " + shownSize(state, imageSize(state, 1)) + "…", false, true);
    const fullSize = imageSize(state, 1);
    const full = await fetchImage(state, fullSize, controller.signal, true);
    showImage(full.blob, true);
    showStatus("quick " + shownSize(state, quickSize) + ": " + quick.milliseconds + " ms; full " + shownSize(state, fullSize) + ": " + full.milliseconds + " ms");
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
  if (!editor.camera.fit) before.style.width = $("image").getBoundingClientRect().width + "px";
  else before.style.width = "";
  const box = contentBox();
  if (box === null) return;
  const split = Number($("compare-split").value) / 100;
  const frame = before.getBoundingClientRect();
  const right = frame.right - (box.left + box.width * split);
  before.style.clipPath = "inset(0 " + Math.max(0, right) + "px 0 0)";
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
  // The earlier start may be gone (renamed or deleted).
  const previous = editor.state && editor.starts.has(editor.state.start) ? editor.state : null;
  const sameTexture = previous && editor.starts.get(previous.start).texture === s.texture;
  if (previous) record("start");
  if (!previous || !sameTexture) editor.camera.region = null;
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
    ? "A new preset inherits from " + s.catalog + " and holds only the changed values; it is saved in " + editor.saveFolder + "."
    : "Saving needs a preset or a family catalog to start from.";
  $("save-button").disabled = !s.catalog;
  const info = editor.presetInfo.get(s.catalog);
  $("preset-info").textContent = !info ? "" : info.own
    ? s.catalog + " is yours, in " + info.folder + ": it can be replaced, renamed and deleted."
    : s.catalog + " is installed, in " + info.folder + ", and read-only: save changes under a new name.";
  $("rename-button").disabled = $("delete-button").disabled = !(info && info.own);
}

async function loadStarts(selectKey, hash) {
  const [table, presets] = await Promise.all([getJson("/api/textures"), getJson("/api/presets")]);
  editor.textures = new Map(table.textures.map(t => [t.name, t]));
  editor.starts = new Map();
  editor.presetsArgument = presets.presetsArgument || "";
  editor.saveFolder = presets.saveFolder || "";
  editor.ramps = presets.presets.filter(p => p.texture === "ramp").map(p => p.name);
  editor.presetInfo = new Map(presets.presets.map(p => [p.name, p]));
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
      const option = new Option(preset.name + (preset.own ? " (yours)" : " (installed, read-only)"), "preset:" + preset.name);
      option.title = (preset.description ? preset.description + "; " : "") + "in " + preset.folder;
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
  if (hash && applyLink(hash)) return;
  const key = editor.starts.has(selectKey) ? selectKey : select.options[0].value;
  select.value = key;
  chooseStart(key);
}

// Sends a change of the presets; the answer's JSON, or an Error with the
// server's message.
async function postPresets(path, body) {
  const response = await fetch(path, { method: "POST", body, headers: pageHeaders });
  if (!response.ok) throw new Error((await response.text()).trim());
  return response.json();
}

async function save(event) {
  event.preventDefault();
  const message = $("save-message");
  const name = $("save-name").value.trim();
  // An own preset of that name is replaced once the artist confirms; the
  // preset being edited keeps its own parent.
  const existing = editor.presetInfo.get(name);
  const replace = Boolean(existing && existing.own);
  if (replace && !window.confirm("Replace your preset " + name + " in " + existing.folder + " with what the editor shows?")) return;
  const from = replace && name === start().catalog ? existing.parent : start().catalog;
  const body = new URLSearchParams({ name, from, description: $("save-description").value });
  if (replace) body.set("replace", "on");
  for (const o of texture().options) body.set(o.name, editor.state.values[o.name]);
  // The region shown is the camera's; it becomes the preset's only on request.
  if ($("save-region").checked && editor.camera.region) body.set("region", regionText(editor.camera.region));
  message.classList.remove("error");
  message.textContent = "saving…";
  try {
    const saved = await postPresets("/api/presets", body);
    // The new preset becomes the start; the view stays.
    const view = editor.state.view, camera = Object.assign({}, editor.camera);
    await loadStarts("preset:" + name);
    editor.state.view = view;
    editor.camera = camera;
    showView();
    render();
    message.textContent = "Saved " + saved.file + ".";
  } catch (error) {
    message.classList.add("error");
    message.textContent = error.message;
  }
}

// Renames or deletes the preset being edited (the artist's own only); the
// editor goes on from the renamed preset, or from its parent.
async function managePreset(action) {
  const name = start().catalog, info = editor.presetInfo.get(name);
  const message = $("save-message");
  message.classList.remove("error");
  let body, next;
  if (action === "rename") {
    const to = $("save-name").value.trim();
    body = new URLSearchParams({ name, to });
    next = "preset:" + to;
  } else {
    if (!window.confirm("Delete your preset " + name + " from " + info.folder + "?")) return;
    body = new URLSearchParams({ name });
    next = "preset:" + info.parent;
  }
  try {
    const done = await postPresets("/api/presets/" + action, body);
    const view = editor.state.view, camera = Object.assign({}, editor.camera);
    const values = Object.assign({}, editor.state.values), textureName = texture().name;
    await loadStarts(editor.starts.has(next) || action === "rename" ? next : "texture:" + textureName);
    editor.state.view = view;
    editor.camera = camera;
    // A deleted preset's values stay on screen, as changes over its parent.
    if (action === "delete") editor.state.values = values;
    keepingFocus(buildControls);
    render();
    message.textContent = (action === "rename" ? "Renamed to " : "Deleted ") + done.file + ".";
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
  $("export").addEventListener("submit", exportFile);
  $("export-format").addEventListener("change", showExportCommand);
  $("export-size").addEventListener("input", showExportCommand);
  $("rename-button").addEventListener("click", () => managePreset("rename"));
  $("delete-button").addEventListener("click", () => managePreset("delete"));
  $("save-name").addEventListener("input", () => { $("save-message").textContent = ""; });
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  document.addEventListener("keydown", event => {
    // Text keeps every key (its own undo too); other form controls (sliders,
    // menus, check boxes) keep the plain keys, and undo and redo still act.
    const target = event.target;
    const typing = (target instanceof HTMLInputElement && /^(text|search|number|)$/.test(target.type)) ||
      target instanceof HTMLTextAreaElement || (target && target.isContentEditable);
    if (typing) return;
    const control = target instanceof HTMLInputElement || target instanceof HTMLSelectElement;
    // +, - zoom, 0 fits, 1 shows 1:1, the arrows pan a tenth of the view.
    const keys = { "+": "zoom-in", "=": "zoom-in", "-": "zoom-out", "0": "fit", "1": "actual" };
    const pans = { ArrowLeft: [-0.1, 0], ArrowRight: [0.1, 0], ArrowUp: [0, 0.1], ArrowDown: [0, -0.1] };
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey && !control;
    if (plain && keys[event.key]) {
      event.preventDefault();
      $(keys[event.key]).click();
      return;
    }
    if (plain && pans[event.key] && !(target instanceof HTMLButtonElement)) {
      event.preventDefault();
      pan(...pans[event.key]);
      return;
    }
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === "z" && !event.shiftKey) { event.preventDefault(); undo(); }
    else if ((key === "z" && event.shiftKey) || key === "y") { event.preventDefault(); redo(); }
  });
  window.addEventListener("pagehide", keepBooks);
  window.addEventListener("beforeunload", event => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = "";
  });
  window.addEventListener("hashchange", () => {
    if (location.hash !== editor.link) applyLink(location.hash);
  });
  bindView();
  bindStrip();
  bindZoomAndPan();
  bindCompare();
  const wanted = new URLSearchParams(location.search).get("preset");
  loadStarts(wanted ? "preset:" + wanted : "preset:WhiteMarble", location.hash)
    .then(loadHistory)
    .catch(error => showStatus(error.message, true));
});
