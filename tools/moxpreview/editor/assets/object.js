// The 3D view: the texture on an object, lit, as `render --object` draws it.
// A drag over the image orbits the camera; a drag with Shift or the right
// button moves the light; the wheel moves the camera nearer or farther; the
// arrow keys orbit too (with Shift they move the light). The
// object, camera, light and bump are view state, like zoom: they stay out of
// the undo history and the presets, and reach the render request and the
// shown command as --object, --view, --light and --bump (objectViewOptions).
"use strict";

const objectView = {
  shape: "", // "" shows the flat texture
  view: [30, 25, 3.2], // azimuth, elevation (degrees), distance (object radii)
  light: [-60, 45], // azimuth, elevation
  bump: "0",
  drag: null,
  frame: 0,
};

const OBJECT_SHAPES = ["sphere", "cube", "cylinder", "torus", "plane"];
// Degrees a pixel of drag turns the camera or the light.
const ORBIT_DEGREES = 0.5;
const DISTANCE_RANGE = [1.5, 20];
// Options that show the flat image only; the object view leaves them out.
const FLAT_ONLY = ["tile", "seamless", "normal-map"];

function objectTexture(state) {
  return editor.textures.get(editor.starts.get(state.start).texture);
}

function objectShown(state) {
  return objectView.shape !== "" && Boolean(objectTexture(state).solid);
}

// One decimal at most: the command stays short and reads back the same.
function objectNumber(v) { return String(Math.round(v * 10) / 10); }
function objectAngles(values) { return values.map(objectNumber).join(","); }

// The view's run options with those of the 3D view, for viewOptions(); as
// every change of the state passes here, the object row follows the texture.
function objectViewOptions(state, options) {
  showObjectRow();
  if (!objectShown(state)) return options;
  const kept = options.filter(([name]) => !FLAT_ONLY.includes(name));
  kept.push(["object", objectView.shape], ["view", objectAngles(objectView.view)],
    ["light", objectAngles(objectView.light)]);
  if (objectTexture(state).scalar && Number(objectView.bump) !== 0) kept.push(["bump", objectView.bump]);
  return kept;
}

function showObjectRow() {
  if (!$("object-row")) return; // not built yet
  const texture = objectTexture(editor.state);
  $("object-row").hidden = !texture.solid;
  const on = objectShown(editor.state);
  for (const id of ["object-view", "object-light", "object-help"]) $(id).hidden = !on;
  $("object-bump-label").hidden = !on || !texture.scalar;
  $("object-shape").value = objectView.shape;
  $("object-view").value = objectAngles(objectView.view);
  $("object-light").value = objectAngles(objectView.light);
  $("view-tile").disabled = $("view-seamless").disabled = on;
}

// AZIMUTH,ELEVATION[,DISTANCE] as the command line takes it, or null.
function objectAnglesOf(text, withDistance) {
  const parts = text.split(",").map(s => s.trim());
  if (parts.length !== (withDistance ? 3 : 2) || !parts.every(isNumber)) return null;
  const v = parts.map(Number);
  if (Math.abs(v[0]) > 3600 || Math.abs(v[1]) > 90) return null;
  if (withDistance && !(v[2] >= DISTANCE_RANGE[0] && v[2] <= DISTANCE_RANGE[1])) return null;
  return v;
}

// The 3D view as a link keeps it: its settings, and back from them (what
// does not read as a setting is left as it was).
function objectLink() {
  return { shape: objectView.shape, view: objectView.view, light: objectView.light, bump: objectView.bump };
}

function applyObjectLink(link) {
  if (!link || typeof link !== "object") return;
  if (link.shape === "" || OBJECT_SHAPES.includes(link.shape)) objectView.shape = link.shape;
  const view = Array.isArray(link.view) && objectAnglesOf(link.view.join(","), true);
  if (view) objectView.view = view;
  const light = Array.isArray(link.light) && objectAnglesOf(link.light.join(","), false);
  if (light) objectView.light = light;
  if (typeof link.bump === "string" && isNumber(link.bump)) objectView.bump = link.bump.trim();
  if ($("object-bump")) $("object-bump").value = objectView.bump;
}

function objectRender() {
  // At most one render a frame while dragging.
  if (objectView.frame) return;
  objectView.frame = requestAnimationFrame(() => {
    objectView.frame = 0;
    render();
  });
}

function buildObjectRow() {
  const row = document.createElement("div");
  row.className = "row";
  row.id = "object-row";
  row.innerHTML = `<label for="object-shape">object</label>
    <span class="inputs">
      <select id="object-shape" title="show the texture on an object, lit"></select>
      <input id="object-view" type="text" aria-label="camera: azimuth, elevation, distance"
        title="camera: azimuth and elevation in degrees, distance in object radii (drag the image to orbit, the wheel to move nearer)">
      <input id="object-light" type="text" aria-label="light: azimuth, elevation"
        title="where the light comes from: azimuth and elevation in degrees (Shift+drag or right-drag the image)">
      <label id="object-bump-label">bump <input id="object-bump" type="text" inputmode="decimal" value="0"
        title="the surface tilted by the texture's own height; 0.05 to 0.3 suits fbm and turbulence"></label>
      <span class="note" id="object-help">drag: orbit · Shift+drag or right-drag: light · wheel: distance</span>
    </span>`;
  $("views").append(row);
  const shapes = $("object-shape");
  shapes.add(new Option("flat", ""));
  for (const shape of OBJECT_SHAPES) shapes.add(new Option(shape, shape));
  shapes.addEventListener("change", () => { objectView.shape = shapes.value; render(); });
  const field = (id, withDistance, key) => {
    $(id).addEventListener("input", () => {
      const v = objectAnglesOf($(id).value, withDistance);
      $(id).classList.toggle("invalid", v === null);
      if (v === null) return;
      objectView[key] = v;
      render();
    });
  };
  field("object-view", true, "view");
  field("object-light", false, "light");
  $("object-bump").addEventListener("input", () => {
    const text = $("object-bump").value.trim();
    $("object-bump").classList.toggle("invalid", !isNumber(text));
    if (!isNumber(text)) return;
    objectView.bump = text;
    render();
  });
}

// Ahead of the pan handlers (capture), and in their place while an object
// is shown.
function bindOrbit() {
  const viewport = $("viewport");
  const mine = event => {
    if (!editor.state || !objectShown(editor.state)) return false;
    event.stopImmediatePropagation();
    return true;
  };
  viewport.addEventListener("pointerdown", event => {
    if (!mine(event)) return;
    event.preventDefault();
    const light = event.shiftKey || event.button === 2;
    objectView.drag = { x: event.clientX, y: event.clientY, light, from: (light ? objectView.light : objectView.view).slice() };
    viewport.setPointerCapture(event.pointerId);
  }, true);
  viewport.addEventListener("pointermove", event => {
    if (!mine(event) || !objectView.drag) return;
    const d = objectView.drag;
    const dx = event.clientX - d.x, dy = event.clientY - d.y;
    const turned = d.from.slice();
    turned[0] = ((d.from[0] - dx * ORBIT_DEGREES) % 360 + 540) % 360 - 180;
    turned[1] = Math.max(-90, Math.min(90, d.from[1] + (d.light ? -dy : dy) * ORBIT_DEGREES));
    objectView[d.light ? "light" : "view"] = turned.map(v => Math.round(v * 10) / 10);
    objectRender();
  }, true);
  const end = event => {
    if (!mine(event) || !objectView.drag) return;
    objectView.drag = null;
    render();
  };
  viewport.addEventListener("pointerup", end, true);
  viewport.addEventListener("pointercancel", end, true);
  viewport.addEventListener("contextmenu", event => { if (mine(event)) event.preventDefault(); }, true);
  viewport.addEventListener("wheel", event => {
    if (!mine(event)) return;
    event.preventDefault();
    const scale = Math.exp(event.deltaY * (event.deltaMode === 1 ? 0.05 : 0.002));
    const distance = objectView.view[2] * scale;
    objectView.view[2] = Math.max(DISTANCE_RANGE[0], Math.min(DISTANCE_RANGE[1], distance));
    objectRender();
  }, { capture: true, passive: false });
}

// Arrow keys orbit (with Shift: move the light) while an object is shown
// and no form control has the focus; ahead of the page's own keys.
const ORBIT_KEYS = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
const ORBIT_KEY_DEGREES = 5;

function bindOrbitKeys() {
  window.addEventListener("keydown", event => {
    const step = ORBIT_KEYS[event.key];
    const inForm = event.target instanceof HTMLElement && event.target.closest("input, select, textarea, button");
    if (!step || inForm || event.ctrlKey || event.metaKey || event.altKey) return;
    if (!editor.state || !objectShown(editor.state)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const key = event.shiftKey ? "light" : "view";
    const v = objectView[key].slice();
    v[0] = ((v[0] + step[0] * ORBIT_KEY_DEGREES) % 360 + 540) % 360 - 180;
    v[1] = Math.max(-90, Math.min(90, v[1] + step[1] * ORBIT_KEY_DEGREES * (event.shiftKey ? -1 : 1)));
    objectView[key] = v;
    render();
  }, true);
}

document.addEventListener("DOMContentLoaded", () => {
  buildObjectRow();
  bindOrbit();
  bindOrbitKeys();
});
