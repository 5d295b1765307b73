#!/usr/bin/env python3
"""The live editor's tools for texture artists, in headless Chromium.

Drives zoom and pan, the ramp strip, the views of a scalar texture (ramp,
normal map, levels, tiles, seamless), undo, redo, reset and the before/after
comparison, the checking of typed text, and saving with and without
--presets. After every change the image the page shows must be, byte for
byte, what the command line it shows writes.

    artist_browser_test.py MOXPREVIEW PRESETS [--screenshots DIR]

With --screenshots, the page is saved as DIR/editor.png (marble and its ramp
strip), DIR/editor-heightmap.png (fbm's normal map of the levelled height,
the levels over the histogram) and DIR/editor-views.png (fbm through a
ramp, compared with before).
"""
import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_browser_test import start_browser  # noqa: E402

ARGS = None
TIMEOUT = 60


def start_server(moxpreview, extra, environment):
    server = subprocess.Popen([moxpreview, "serve", "--port", "0", "--threads", "2"] + extra,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              env=environment)
    line = server.stdout.readline()
    match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    saves = server.stdout.readline()
    if not match or not saves.startswith("moxpreview: presets are saved in "):
        server.kill()
        raise RuntimeError("no URL and save folder in: " + line + saves + server.stderr.read())
    server.saves = saves[len("moxpreview: presets are saved in "):].strip()
    return server, "http://127.0.0.1:%s/" % match.group(1)


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def png_rows(data):
    """The rows of an 8-bit grey or RGB PNG as lists of pixels, each a tuple
    of its channels."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, idat, width, height, channels = 8, b"", 0, 0, 3
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (0, 2), "an 8-bit grey or RGB PNG"
            channels = 1 if colour == 0 else 3
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(row[i:i + channels]) for i in range(0, stride, channels)])
        previous = row
    return rows


def seam_steps(rows):
    """The largest step between neighbouring pixels inside, and across the
    edges the image meets when tiled (right to left, bottom to top)."""
    def step(a, b):
        return max(abs(p - q) for p, q in zip(a, b))
    h, w = len(rows), len(rows[0])
    inside = max(max(step(rows[y][x], rows[y][x + 1]) for y in range(h) for x in range(w - 1)),
                 max(step(rows[y][x], rows[y + 1][x]) for y in range(h - 1) for x in range(w)))
    across = max(max(step(rows[y][w - 1], rows[y][0]) for y in range(h)),
                 max(step(rows[h - 1][x], rows[0][x]) for x in range(w)))
    return inside, across


class Artist(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="moxpreview-artist-")
        cls.presets = os.path.join(cls.scratch, "presets")
        shutil.copytree(ARGS.presets, cls.presets)
        # The per-user folder lies in the scratch folder, never in $HOME.
        cls.environment = dict(os.environ, XDG_DATA_HOME=os.path.join(cls.scratch, "data"))
        cls.user_presets = os.path.join(cls.scratch, "data", "QORMoxShaders", "presets")
        cls.server, cls.url = start_server(ARGS.moxpreview, ["--presets", cls.presets],
                                           cls.environment)
        cls.default_server, cls.default_url = start_server(ARGS.moxpreview, [], cls.environment)
        cls.browser = start_browser(os.path.join(cls.scratch, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        for server in (cls.server, cls.default_server):
            server.kill()
            server.wait()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # ---- helpers ----------------------------------------------------------

    def by_id(self, name):
        return self.browser.find_element(By.ID, name)

    def generation(self):
        return int(self.by_id("image").get_attribute("data-generation") or 0)

    def wait_for_full_image(self, after_generation):
        def done(browser):
            image = browser.find_element(By.ID, "image")
            generation = int(image.get_attribute("data-generation") or 0)
            return image.get_attribute("data-full") == "1" and generation > after_generation
        WebDriverWait(self.browser, TIMEOUT).until(done)
        return self.generation()

    def fetch_png(self, element):
        script = """
            const done = arguments[arguments.length - 1];
            fetch(document.getElementById(arguments[0]).src).then(r => r.arrayBuffer()).then(b => {
                done(Array.from(new Uint8Array(b)));
            });"""
        return bytes(self.browser.execute_async_script(script, element))

    def shown_png(self):
        return self.fetch_png("image")

    def shown_command(self):
        return json.loads(self.by_id("command").get_attribute("data-args"))

    def cli_png(self, args):
        """The bytes the command line writes, run as shown (but for the
        output file)."""
        args = list(args)
        output = os.path.join(self.scratch, "cli" + (os.path.splitext(args[args.index("-o") + 1])[1] or ".png"))
        args[args.index("-o") + 1] = output
        subprocess.run([ARGS.moxpreview] + args + ["--quiet"], check=True, env=self.environment)
        with open(output, "rb") as f:
            return f.read()

    def assert_shows_its_command(self):
        shown = self.shown_png()
        self.assertEqual(shown, self.cli_png(self.shown_command()), self.shown_command())
        return shown

    def open_page(self, start, url=None):
        # Each test starts afresh: no history kept from an earlier one.
        if self.browser.current_url.startswith("http"):
            # (and none the page keeps as it goes)
            self.browser.execute_script("editor.state = null; sessionStorage.clear();")
        self.browser.get((url or self.url) + "?preset=" + start)
        generation = self.wait_for_full_image(0)
        if start.startswith("texture:"):
            # ?preset= names presets; a texture's own start is chosen.
            generation = self.choose_start(start, generation)
        return generation

    def choose_start(self, key, generation):
        Select(self.by_id("start")).select_by_value(key)
        return self.wait_for_full_image(generation)

    def set_field(self, name, text):
        """The whole text at once, as a paste gives it."""
        self.browser.execute_script("""
            const field = document.getElementById(arguments[0]);
            field.value = arguments[1];
            field.dispatchEvent(new Event("input", {bubbles: true}));
            field.dispatchEvent(new Event("change", {bubbles: true}));""", name, text)

    def assert_strip_is_the_ramp(self):
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: json.loads(self.by_id("ramp-image").get_attribute("data-keys") or "[]") ==
            self.browser.execute_script("return rampKeyTexts(editor.state.values);"))
        args = ["render", "ramp", "--size", "256x8", "-o", "-"]
        for k in range(5):
            for name in ("color", "position"):
                value = self.by_id("option-%s%d" % (name, k)).get_attribute("value")
                args.insert(2, "--%s%d=%s" % (name, k, value))
        self.assertEqual(self.fetch_png("ramp-image"), self.cli_png(args), args)

    def download_folder(self, name):
        """A fresh folder of the scratch folder, where the browser's downloads go."""
        folder = os.path.join(self.scratch, name)
        os.makedirs(folder, exist_ok=True)
        self.browser.execute_cdp_cmd("Browser.setDownloadBehavior",
                                     {"behavior": "allow", "downloadPath": folder})
        return folder

    def console_errors(self):
        return [e for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]

    # ---- tests ------------------------------------------------------------

    def shown_region(self):
        for arg in self.shown_command():
            if arg.startswith("--region="):
                return list(map(float, arg[len("--region="):].split(",")))
        return None

    def wheel(self, deltas, mode=0, ctrl=False):
        """Wheel events near the image's top left corner, one after another."""
        self.browser.execute_script("""
            const box = contentBox(), viewport = document.getElementById("viewport");
            for (const delta of arguments[0])
                viewport.dispatchEvent(new WheelEvent("wheel",
                    {deltaY: delta, deltaMode: arguments[1], ctrlKey: arguments[2],
                     clientX: box.left + 1, clientY: box.top + 1, bubbles: true, cancelable: true}));""",
                                    deltas, mode, ctrl)

    def test_1_zoom_and_pan_move_the_camera_not_the_texture(self):
        generation = self.open_page("WhiteMarble")
        # The point under the pointer: the centre of 0,0,4,4, then a quarter in.
        ActionChains(self.browser).move_to_element(self.by_id("image")).perform()
        match = re.match(r"^x (-?\d+\.\d{3}), y (-?\d+\.\d{3})$", self.by_id("cursor").text)
        self.assertTrue(match, self.by_id("cursor").text)
        self.assertAlmostEqual(float(match.group(1)), 2.0, delta=0.02)
        self.assertAlmostEqual(float(match.group(2)), 2.0, delta=0.02)
        # The image sits in the middle of the view.
        left, right = self.browser.execute_script("""
            const box = contentBox(), view = document.getElementById("viewport").getBoundingClientRect();
            return [box.left - view.left, view.right - box.left - box.width];""")
        self.assertAlmostEqual(left, right, delta=1.5)
        self.by_id("zoom-in").click()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_region(), [0.4, 0.4, 3.6, 3.6])
        # The texture's region, the history and the comparison stay as they were.
        self.assertEqual(self.by_id("option-region").get_attribute("value"), "0,0,4,4")
        self.assertFalse(self.by_id("undo").is_enabled())
        self.assert_shows_its_command()
        self.by_id("compare").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: self.by_id("before").get_attribute("data-full") == "1")
        self.assertEqual(self.fetch_png("before"), self.shown_png(), "compared through one camera")
        self.by_id("compare").click()
        # The keyboard zooms and pans outside form controls only.
        ActionChains(self.browser).move_to_element(self.by_id("status")).click().send_keys("-").perform()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_region(), [0, 0, 4, 4])
        ActionChains(self.browser).send_keys("+").perform()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_region(), [0.4, 0.4, 3.6, 3.6])
        ActionChains(self.browser).send_keys(Keys.ARROW_RIGHT).perform()
        generation = self.wait_for_full_image(generation)
        x0, y0, x1, y1 = self.shown_region()
        self.assertAlmostEqual(x0, 0.72, places=4)
        self.assertAlmostEqual(y0, 0.4, places=4)
        for element, key in (("view-tile", "-"), ("start", "1"), ("view-seamless", Keys.ARROW_LEFT)):
            with self.subTest(element=element, key=key):
                command = self.shown_command()
                self.by_id(element).send_keys(key)
                time.sleep(0.3)
                self.assertEqual(self.shown_command(), command)
                self.assertIn("fit", self.by_id("viewport").get_attribute("class"))
        self.assert_shows_its_command()

        # Dragging to the left and up moves the region right and down.
        ActionChains(self.browser).move_to_element(self.by_id("viewport")).click_and_hold() \
            .move_by_offset(-60, -30).move_by_offset(-40, -20).release().perform()
        generation = self.wait_for_full_image(generation)
        x0, y0, x1, y1 = self.shown_region()
        self.assertGreater(x0, 0.72)
        self.assertLess(y0, 0.4)
        self.assertAlmostEqual(x1 - x0, 3.2, places=4)
        self.assert_shows_its_command()

        # The wheel zooms about the cursor, in proportion to its scroll: near
        # the left edge, x0 barely moves; ten small trackpad events zoom as
        # one notch of 40 pixels; lines count 16 pixels; a pinch counts more.
        cases = [([-100], 0, False, 1.25), ([-4] * 10, 0, False, 1.25 ** 0.4),
                 ([-3], 1, False, 1.25 ** 0.48), ([-10], 0, True, 1.25 ** 0.4)]
        for deltas, mode, ctrl, factor in cases:
            with self.subTest(deltas=deltas, mode=mode, ctrl=ctrl):
                width = x1 - x0
                self.wheel(deltas, mode, ctrl)
                generation = self.wait_for_full_image(generation)
                zx0, zy0, zx1, zy1 = self.shown_region()
                self.assertAlmostEqual(width / (zx1 - zx0), factor, delta=0.002 * factor)
                self.assertAlmostEqual(zx0, x0, delta=0.02)
                self.assertAlmostEqual(zy1, y1, delta=0.02)
                x0, y0, x1, y1 = zx0, zy0, zx1, zy1
        self.assert_shows_its_command()
        self.by_id("home").click()
        generation = self.wait_for_full_image(generation)
        self.assertIsNone(self.shown_region())
        self.assert_shows_its_command()

        # Double size, 1:1 and fit: the command and the save form stay in view.
        Select(self.by_id("size")).select_by_value("2")
        generation = self.wait_for_full_image(generation)
        for mode in ("actual", "fit"):
            with self.subTest(mode=mode):
                self.by_id(mode).click()
                sizes = self.browser.execute_script("""
                    const image = document.getElementById("image");
                    return [image.naturalWidth, image.getBoundingClientRect().width, window.innerHeight,
                            document.getElementById("save-button").getBoundingClientRect().bottom,
                            document.getElementById("command").getBoundingClientRect().bottom];""")
                natural, drawn, height, save_bottom, command_bottom = sizes
                self.assertEqual(natural, 1024)
                if mode == "actual":
                    self.assertEqual(drawn, 1024)
                self.assertLessEqual(save_bottom, height)
                self.assertLessEqual(command_bottom, height)
        self.assert_shows_its_command()
        Select(self.by_id("size")).select_by_value("1")
        self.wait_for_full_image(generation)
        self.assertEqual(self.console_errors(), [])

    def test_2_ramp_strip_moves_keys_and_picks_linear_colours(self):
        # On the server with the default folders, as the screenshots show it.
        generation = self.open_page("WhiteMarble", self.default_url)
        before = float(self.by_id("option-position1").get_attribute("value"))
        track = self.by_id("ramp-track").size["width"]
        ActionChains(self.browser).click_and_hold(self.by_id("strip-grip-1")) \
            .move_by_offset(track // 10, 0).move_by_offset(track // 10, 0).release().perform()
        generation = self.wait_for_full_image(generation)
        # Key 1 stops at key 2 (0.4): the ramp reads keys in their order.
        self.assertEqual(before, 0.32)
        self.assertEqual(self.by_id("option-position1").get_attribute("value"), "0.4")
        self.assertIn("--position1=0.4", self.shown_command())
        self.assert_shows_its_command()

        # Typed past its neighbours, the page says so; the strip is the
        # library's ramp of the five keys as they are; one button sorts them.
        self.set_field("option-position1", "0.619")
        generation = self.wait_for_full_image(generation)
        self.assert_shows_its_command()
        self.assertIn("Key 2 (0.4) lies before key 1 (0.619)", self.by_id("ramp-order").text)
        self.assert_strip_is_the_ramp()
        self.by_id("ramp-sort").click()
        generation = self.wait_for_full_image(generation)
        self.assertEqual([self.by_id("option-position%d" % k).get_attribute("value")
                          for k in (1, 2, 3)], ["0.4", "0.5", "0.619"])
        self.assertEqual(self.by_id("option-color3").get_attribute("value"), "0.82,0.82,0.78")
        self.assertEqual(self.by_id("ramp-order").text, "")
        self.assertFalse(self.by_id("ramp-sort").is_displayed())
        self.assert_strip_is_the_ramp()
        self.assert_shows_its_command()
        if ARGS.screenshots:
            self.browser.save_screenshot(os.path.join(ARGS.screenshots, "editor.png"))
        self.by_id("undo").click()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.by_id("option-position1").get_attribute("value"), "0.619")
        # Keys closer than their swatches: the swatches never overlap.
        self.set_field("option-position1", "0.41")
        generation = self.wait_for_full_image(generation)
        rects = self.browser.execute_script("""
            return [0, 1, 2, 3, 4].map(k => document.getElementById("strip-color-" + k))
                .filter(e => e.offsetParent !== null).map(e => e.getBoundingClientRect().toJSON());""")
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                self.assertFalse(a["left"] < b["right"] and b["left"] < a["right"] and
                                 a["top"] < b["bottom"] and b["top"] < a["bottom"], (a, b))

        # A double click leaves a key out; one on the strip brings it back there.
        ActionChains(self.browser).double_click(self.by_id("strip-grip-3")).perform()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: self.by_id("option-position3").get_attribute("value") == "-1")
        self.assertFalse(self.by_id("strip-key-3").is_displayed())
        generation = self.wait_for_full_image(generation)
        self.assertIn("--position3=-1", self.shown_command())
        self.assert_shows_its_command()
        ActionChains(self.browser).move_to_element_with_offset(self.by_id("ramp-track"), track // 4, 0) \
            .double_click().perform()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: self.by_id("option-position3").get_attribute("value") != "-1")
        self.assertAlmostEqual(float(self.by_id("option-position3").get_attribute("value")), 0.75,
                               delta=0.03)
        generation = self.wait_for_full_image(generation)
        self.assert_shows_its_command()

        # A picked colour is converted to linear values written in full.
        self.browser.execute_script("""
            const picker = document.getElementById("strip-color-2");
            picker.value = "#8a1c05";
            picker.dispatchEvent(new Event("input"));""")
        generation = self.wait_for_full_image(generation)
        text = self.by_id("option-color2").get_attribute("value")
        for byte, value in zip((0x8a, 0x1c, 0x05), text.split(",")):
            s = byte / 255
            linear = s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
            self.assertEqual(single(float(value)), single(linear), text)
            self.assertGreaterEqual(len(value.lstrip("0.")), 6, "every digit a float needs")
        self.assertIn("--color2=" + text, self.shown_command())
        self.assertIn("linear", self.by_id("option-color2").get_attribute("title"))
        self.assert_shows_its_command()
        # A picker opened and closed on its own colour leaves the exact text;
        # HSV text sets the linear values.
        self.set_field("option-color0", "0.9,0.9,0.851")
        generation = self.wait_for_full_image(generation)
        self.browser.execute_script("""
            for (const id of ["picker-color0", "strip-color-0"]) {
                const picker = document.getElementById(id);
                picker.dispatchEvent(new Event("input"));
                picker.dispatchEvent(new Event("change"));
            }""")
        time.sleep(0.3)
        self.assertEqual(self.by_id("option-color0").get_attribute("value"), "0.9,0.9,0.851")
        self.assertEqual(self.generation(), generation)
        self.set_field("hsv-color0", "120,0.5,0.8")
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.by_id("option-color0").get_attribute("value"), "0.4,0.8,0.4")
        self.assert_shows_its_command()
        self.assertEqual(self.console_errors(), [])

    def test_3_every_view_of_a_scalar_texture_renders_its_command(self):
        generation = self.open_page("texture:fbm", self.default_url)
        self.assert_shows_its_command()
        steps = [
            ("grey, levels", lambda: (self.by_id("view-levels").click(),
                                      self.set_field("view-low", "0.2"),
                                      self.set_field("view-high", "0.8")), "--levels=0.2,0.8"),
            ("ramp", lambda: (Select(self.by_id("view-mode")).select_by_value("ramp"),
                              Select(self.by_id("view-ramp")).select_by_value("HeatRamp")),
             "--ramp=HeatRamp"),
            ("tiled", lambda: self.by_id("view-tile").click(), "--tile"),
            ("seamless", lambda: self.by_id("view-seamless").click(), "--seamless"),
            ("normal map", lambda: (Select(self.by_id("view-mode")).select_by_value("normal"),
                                    self.set_field("view-strength", "0.15")),
             "--normal-map=0.15"),
        ]
        for name, act, option in steps:
            with self.subTest(view=name):
                act()
                WebDriverWait(self.browser, TIMEOUT).until(
                    lambda b: option in self.shown_command())
                generation = self.wait_for_full_image(generation)
                self.assert_shows_its_command()
        # The normal map is made of the levelled height.
        self.assertIn("--levels=0.2,0.8", self.shown_command())
        # The handles over the histogram set the levels; many clipped pixels
        # are noted, with fbm's own clamp at 0 and 1.
        self.browser.execute_script("""
            const low = document.getElementById("levels-low");
            low.value = "0.3";
            low.dispatchEvent(new Event("input", {bubbles: true}));""")
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "--levels=0.3,0.8" in self.shown_command())
        generation = self.wait_for_full_image(generation)
        self.assert_shows_its_command()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "clamped by the library" in self.by_id("levels-note").text)
        self.assertRegex(self.by_id("levels-note").text,
                         r"^\d+% of the pixels lie at or beyond the levels \(0\.3, 0\.8\)")
        self.assertEqual(self.by_id("view-low").get_attribute("value"), "0.3")
        if ARGS.screenshots:
            self.browser.save_screenshot(os.path.join(ARGS.screenshots, "editor-heightmap.png"))
        if ARGS.screenshots:
            Select(self.by_id("view-mode")).select_by_value("ramp")
            self.by_id("view-tile").click()
            generation = self.wait_for_full_image(generation)
            self.by_id("compare").click()
            WebDriverWait(self.browser, TIMEOUT).until(
                lambda b: self.by_id("before").get_attribute("data-full") == "1")
            time.sleep(0.5)
            self.browser.save_screenshot(os.path.join(ARGS.screenshots, "editor-views.png"))
            self.by_id("compare").click()
        self.assertEqual(self.console_errors(), [])

    def test_4_undo_redo_reset_and_compare_return_earlier_bytes(self):
        generation = self.open_page("WhiteMarble")
        start = self.shown_png()
        self.by_id("slider-gain").send_keys(Keys.ARROW_LEFT)
        generation = self.wait_for_full_image(generation)
        gain = self.assert_shows_its_command()
        time.sleep(1.1)  # a later change of another control is a step of its own
        self.by_id("slider-lacunarity").send_keys(Keys.ARROW_RIGHT)
        generation = self.wait_for_full_image(generation)
        both = self.assert_shows_its_command()
        self.assertEqual(len({start, gain, both}), 3)

        for button, expected in (("undo", gain), ("undo", start), ("redo", gain), ("redo", both)):
            with self.subTest(button=button):
                self.by_id(button).click()
                generation = self.wait_for_full_image(generation)
                self.assertEqual(self.shown_png(), expected)
        self.assertFalse(self.by_id("redo").is_enabled())

        # Reset of one parameter; the keyboard undoes it.
        self.by_id("reset-lacunarity").click()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_png(), gain)
        self.assertFalse(self.by_id("reset-lacunarity").is_enabled())
        ActionChains(self.browser).move_to_element(self.by_id("status")).click() \
            .key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL).perform()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_png(), both)
        # From a slider, undo and redo act and the slider keeps the focus.
        self.by_id("slider-gain").click()
        generation = self.wait_for_full_image(generation)
        ActionChains(self.browser).key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL).perform()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.shown_png(), both)
        self.assertEqual(self.browser.switch_to.active_element.get_attribute("id"), "slider-gain")

        # Before/after: the start preset, unless another state is pinned.
        self.by_id("compare").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: self.by_id("before").get_attribute("data-full") == "1")
        self.assertEqual(self.fetch_png("before"), start)
        self.assertEqual(self.fetch_png("before"),
                         self.cli_png(json.loads(self.by_id("before").get_attribute("data-args"))))
        self.by_id("undo").click()
        generation = self.wait_for_full_image(generation)
        self.by_id("pin").click()
        self.by_id("redo").click()
        generation = self.wait_for_full_image(generation)
        WebDriverWait(self.browser, TIMEOUT).until(lambda b: self.fetch_png("before") == gain)
        self.assertEqual(self.shown_png(), both)
        self.by_id("compare").click()
        self.assertEqual(self.console_errors(), [])

    def test_5_invalid_text_is_marked_and_not_sent(self):
        generation = self.open_page("WhiteMarble")
        command = self.shown_command()
        cases = [("option-gain", "abc"), ("option-gain", "0.5.5"), ("option-region", "1,2,3"),
                 ("option-color1", "0.1,0.2"), ("option-dimension", "4")]
        for field, text in cases:
            with self.subTest(field=field, text=text):
                self.set_field(field, text)
                self.assertIn("invalid", self.by_id(field).get_attribute("class"))
                time.sleep(0.3)
                self.assertEqual(self.generation(), generation, "nothing sent")
                self.assertEqual(self.shown_command(), command)
        self.set_field("option-gain", "0.4")
        self.assertNotIn("invalid", self.by_id("option-gain").get_attribute("class"))
        generation = self.wait_for_full_image(generation)
        self.assertIn("--gain=0.4", self.shown_command())
        # The fade size's slider covers the span that changes the image, and
        # says what lies outside it.
        slider = self.by_id("slider-fade-size")
        self.assertEqual((slider.get_attribute("min"), slider.get_attribute("max")),
                         ("1.6666666", "5"))
        self.assertIn("below 5/3 the image is flat", self.by_id("controls").text)
        self.assertEqual(self.by_id("save-name").get_attribute("placeholder"), "MyMarble")
        self.choose_start("texture:vein-alternate", generation)
        self.assertEqual(self.by_id("save-name").get_attribute("placeholder"), "MyVeinAlternate")

    def saves_and_renders_with_the_shown_command(self, url, name, folder, named):
        generation = self.open_page("WhiteMarble", url)
        self.by_id("slider-octaves").send_keys(Keys.ARROW_LEFT)
        generation = self.wait_for_full_image(generation)
        shown = self.shown_png()
        self.set_field("save-name", name)
        self.by_id("save-button").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "Saved" in self.by_id("save-message").text)
        self.assertIn(os.path.join(folder, name + ".rsc"), self.by_id("save-message").text)
        self.assertTrue(os.path.isfile(os.path.join(folder, name + ".rsc")))
        self.wait_for_full_image(generation)
        args = self.shown_command()
        self.assertEqual(args[:4], ["render", "marble", "--preset", name])
        self.assertEqual("--presets" in args, named)
        self.assertEqual(self.shown_png(), shown)
        self.assertEqual(self.cli_png(args), shown)
        # Saving an installed preset's name is refused, and the message goes
        # with the next edit of the name.
        self.set_field("save-name", "GreenMarble" if named else "WhiteMarble")
        self.by_id("save-button").click()
        if named:
            # In the folder given, every preset is the artist's own: asked first.
            self.browser.switch_to.alert.dismiss()
            self.assertEqual(self.by_id("save-message").text, "")
        else:
            WebDriverWait(self.browser, TIMEOUT).until(
                lambda b: "exists already" in self.by_id("save-message").text)
            self.by_id("save-name").send_keys("2")
            self.assertEqual(self.by_id("save-message").text, "")

    def test_6_saves_go_to_the_presets_folder_given(self):
        self.assertEqual(self.server.saves, self.presets)
        self.saves_and_renders_with_the_shown_command(self.url, "GivenFolder", self.presets, True)

    def test_6_saves_go_to_the_user_folder_by_default(self):
        installed = os.path.join(os.path.dirname(os.path.abspath(ARGS.moxpreview)), "..",
                                 "share", "QORMoxShaders", "presets")
        listed = sorted(os.listdir(installed))
        self.assertEqual(self.default_server.saves, self.user_presets)
        self.saves_and_renders_with_the_shown_command(self.default_url, "UserFolder",
                                                      self.user_presets, False)
        self.assertEqual(sorted(os.listdir(installed)), listed, "nothing written there")

    def test_7_seamless_image_continues_across_its_edges(self):
        generation = self.open_page("texture:fbm")
        plain = png_rows(self.shown_png())
        inside, across = seam_steps(plain)
        self.assertGreater(across, inside, "the plain texture has a seam")
        self.by_id("view-seamless").click()
        self.wait_for_full_image(generation)
        seamless = png_rows(self.assert_shows_its_command())
        inside, across = seam_steps(seamless)
        self.assertLessEqual(across, inside)
        # A narrower band, set by the artist: still no seam, more left as it is.
        self.set_field("view-band", "0.125")
        generation = self.wait_for_full_image(generation + 1)
        self.assertIn("--seamless-band=0.125", self.shown_command())
        narrow = png_rows(self.assert_shows_its_command())
        inside, across = seam_steps(narrow)
        self.assertLessEqual(across, inside)
        w = len(plain[0])
        kept = lambda rows: [row[:w - w // 4] for row in rows[w // 4:]]
        self.assertEqual(kept(narrow), kept(seamless), "the narrow band lies within the quarter")
        column = w - w // 4 + 4  # in the quarter, outside the eighth
        self.assertEqual([row[column] for row in narrow[w // 4:]],
                         [row[column] for row in plain[w // 4:]])
        self.assertNotEqual([row[column] for row in seamless[w // 4:]],
                            [row[column] for row in plain[w // 4:]])


    def test_8_state_survives_a_reload_and_a_copied_link(self):
        generation = self.open_page("WhiteMarble")
        self.by_id("slider-gain").send_keys(Keys.ARROW_LEFT)
        generation = self.wait_for_full_image(generation)
        time.sleep(1.1)
        self.by_id("view-tile").click()
        generation = self.wait_for_full_image(generation)
        self.by_id("zoom-in").click()
        generation = self.wait_for_full_image(generation)
        self.by_id("actual").click()
        shown, command = self.shown_png(), self.shown_command()
        self.assertTrue(self.browser.execute_script("""
            const event = new Event("beforeunload", {cancelable: true});
            window.dispatchEvent(event);
            return event.defaultPrevented;"""), "leaving with unsaved changes asks")
        # A reload shows the same image, camera and scale, and undo still works.
        link = self.browser.current_url
        self.browser.execute_script("window.onbeforeunload = null; location.reload();")
        generation = self.wait_for_full_image(0)
        self.assertEqual(self.shown_command(), command)
        self.assertEqual(self.shown_png(), shown)
        self.assertIn("actual", self.by_id("viewport").get_attribute("class"))
        self.assertTrue(self.by_id("undo").is_enabled())
        self.by_id("undo").click()
        generation = self.wait_for_full_image(generation)
        self.assertNotIn("--tile", self.shown_command())
        self.assertEqual(self.browser.switch_to.active_element.get_attribute("id"), "undo")
        # A copied link in a fresh tab (no session history) shows the same.
        self.browser.switch_to.new_window("tab")
        self.browser.get(link)
        self.wait_for_full_image(0)
        self.assertEqual(self.shown_command(), command)
        self.assertEqual(self.shown_png(), shown)
        self.assertFalse(self.by_id("undo").is_enabled())
        self.browser.close()
        self.browser.switch_to.window(self.browser.window_handles[0])
        # Focus returns to the control after a reset; the status is
        # announced once a render.
        self.by_id("reset-gain").click()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.browser.switch_to.active_element.get_attribute("id"), "option-gain")
        self.assertEqual(self.by_id("announce").get_attribute("textContent"),
                         self.by_id("status").text)
        self.assertIsNone(self.by_id("status").get_attribute("role"))
        self.assertFalse(self.browser.execute_script("""
            const event = new Event("beforeunload", {cancelable: true});
            window.dispatchEvent(event);
            return event.defaultPrevented;"""), "nothing unsaved after the reset")
        names = self.browser.execute_script("""
            return Array.from(document.querySelectorAll("input[type=range], input[type=color], button.reset"))
                .map(e => e.getAttribute("aria-label"));""")
        self.assertNotIn(None, names)
        self.assertEqual(len(names), len(set(names)), "every control its own name")

    def test_10_own_presets_are_replaced_renamed_and_deleted(self):
        generation = self.open_page("WhiteMarble", self.default_url)
        self.assertIn("installed", self.by_id("preset-info").text)
        self.assertIn("read-only", Select(self.by_id("start")).first_selected_option.text)
        self.assertFalse(self.by_id("delete-button").is_enabled())
        self.assertFalse(self.by_id("rename-button").is_enabled())
        self.by_id("slider-octaves").send_keys(Keys.ARROW_LEFT)
        generation = self.wait_for_full_image(generation)
        self.set_field("save-name", "Managed")
        self.by_id("save-button").click()
        generation = self.wait_for_full_image(generation)
        file = os.path.join(self.user_presets, "Managed.rsc")
        self.assertIn("yours, in " + self.user_presets, self.by_id("preset-info").text)
        self.assertIn("(yours)", Select(self.by_id("start")).first_selected_option.text)

        # Saved again under its name: replaced once confirmed, same parent.
        self.set_field("option-gain", "0.5")
        generation = self.wait_for_full_image(generation)
        shown = self.shown_png()
        self.by_id("save-button").click()
        self.browser.switch_to.alert.accept()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "Saved" in self.by_id("save-message").text)
        generation = self.wait_for_full_image(generation)
        with open(file) as f:
            text = f.read()
        self.assertIn("InheritsFrom = WhiteMarble\n", text)
        self.assertIn("Gain = 0.5\n", text)
        self.assertNotIn("--gain=0.5", self.shown_command())
        self.assertEqual(self.assert_shows_its_command(), shown)

        # Renamed, then deleted: the image stays, over the parent.
        self.set_field("save-name", "Renamed")
        self.by_id("rename-button").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "Renamed to" in self.by_id("save-message").text)
        generation = self.wait_for_full_image(generation)
        self.assertFalse(os.path.exists(file))
        self.assertEqual(self.shown_command()[:4], ["render", "marble", "--preset", "Renamed"])
        self.assertEqual(self.assert_shows_its_command(), shown)
        self.by_id("delete-button").click()
        self.browser.switch_to.alert.accept()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "Deleted" in self.by_id("save-message").text)
        generation = self.wait_for_full_image(generation)
        self.assertFalse(os.path.exists(os.path.join(self.user_presets, "Renamed.rsc")))
        self.assertEqual(self.shown_command()[:4], ["render", "marble", "--preset", "WhiteMarble"])
        self.assertIn("--gain=0.5", self.shown_command())
        self.assertEqual(self.assert_shows_its_command(), shown)
        self.assertEqual(self.console_errors(), [])

    def test_11_export_downloads_the_file_of_the_shown_command(self):
        downloads = self.download_folder("downloads")
        generation = self.open_page("WhiteMarble")
        self.by_id("view-tile").click()
        self.wait_for_full_image(generation)
        for choice, size, name in (("png8", "", "marble.png"), ("png16", "300x200", "marble.png"),
                                   ("exr", "64", "marble.exr"), ("pfm", "96x40", "marble.pfm")):
            with self.subTest(choice=choice, size=size):
                for old in os.listdir(downloads):
                    os.remove(os.path.join(downloads, old))
                Select(self.by_id("export-format")).select_by_value(choice)
                self.set_field("export-size", size)
                shown = json.loads(self.by_id("export-command").get_attribute("data-args"))
                self.assertNotIn("--tile", shown, "the texture, not the tiled view")
                self.assertEqual(shown[-2:], ["-o", name])
                self.by_id("export-button").click()
                WebDriverWait(self.browser, TIMEOUT).until(
                    lambda b: "downloaded" in self.by_id("export-message").text)
                self.assertEqual(json.loads(self.by_id("export-link").get_attribute("data-args")), shown)
                WebDriverWait(self.browser, TIMEOUT).until(
                    lambda b: os.listdir(downloads) == [name])
                with open(os.path.join(downloads, name), "rb") as f:
                    downloaded = f.read()
                self.assertEqual(downloaded, self.cli_png(shown), shown)
        self.assertEqual(self.console_errors(), [])
        # Beyond the editor's limit, the page says so (and the command still writes it).
        self.set_field("export-size", "5000x4000")
        self.by_id("export-button").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "larger than" in self.by_id("export-message").text)
        self.console_errors()

    def test_12_chessboard_controls_say_what_they_do(self):
        generation = self.open_page("texture:chessboard")
        # No control for what the texture never reads; presence is on or off.
        self.assertEqual(self.browser.find_elements(By.ID, "option-tile-position1"), [])
        for k, present in ((2, True), (3, False), (4, False)):
            box = self.by_id("option-tile-position%d" % k)
            self.assertEqual(box.get_attribute("type"), "checkbox")
            self.assertEqual(box.is_selected(), present)
        self.by_id("option-tile-position3").click()
        generation = self.wait_for_full_image(generation)
        self.assertIn("--tile-position3=0", self.shown_command())
        self.assert_shows_its_command()
        # The period in plane units: (1 + 0.15) / 10 over the region 0,0,1,1.
        self.assertIn("every 0.115 × 0.115 plane units", self.by_id("period-note").text)
        self.assertIn("about 8.696 × 8.696 tiles", self.by_id("period-note").text)
        # Linked edge sizes move together, as one step of the history.
        self.assertTrue(self.by_id("link-edge-size-x").is_selected())
        self.set_field("option-edge-size-x", "0.35")
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.by_id("option-edge-size-y").get_attribute("value"), "0.35")
        self.assertIn("--edge-size-y=0.35", self.shown_command())
        self.assertIn("every 0.135 × 0.135", self.by_id("period-note").text)
        self.assert_shows_its_command()
        self.by_id("undo").click()
        generation = self.wait_for_full_image(generation)
        self.assertNotIn("--edge-size-y=0.35", self.shown_command())
        self.assertNotIn("--edge-size-x=0.35", self.shown_command())
        self.by_id("link-edge-size-x").click()
        self.set_field("option-edge-size-x", "0.25")
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.by_id("option-edge-size-y").get_attribute("value"), "0.15")
        self.assert_shows_its_command()
        self.assertEqual(self.console_errors(), [])

    def test_13_the_object_view_is_kept_in_the_link_and_exported(self):
        downloads = self.download_folder("object-downloads")
        generation = self.open_page("WhiteMarble")
        Select(self.by_id("size")).select_by_value("0.5")
        generation = self.wait_for_full_image(generation)
        Select(self.by_id("object-shape")).select_by_value("sphere")
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "--object=sphere" in self.shown_command())
        self.wait_for_full_image(generation)
        shown, command = self.assert_shows_its_command(), self.shown_command()
        self.browser.execute_script("window.onbeforeunload = null; location.reload();")
        self.wait_for_full_image(0)
        self.assertEqual(self.shown_command(), command)
        self.assertEqual(self.shown_png(), shown)
        self.by_id("export-button").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "downloaded" in self.by_id("export-message").text)
        exported = json.loads(self.by_id("export-link").get_attribute("data-args"))
        self.assertIn("--object=sphere", exported)
        WebDriverWait(self.browser, TIMEOUT).until(lambda b: os.listdir(downloads) == ["marble.png"])
        with open(os.path.join(downloads, "marble.png"), "rb") as f:
            self.assertEqual(f.read(), self.cli_png(exported))
        Select(self.by_id("object-shape")).select_by_value("")
        self.assertEqual(self.console_errors(), [])

    def test_9_the_region_is_saved_only_on_request(self):
        generation = self.open_page("WhiteMarble")
        self.by_id("zoom-in").click()
        generation = self.wait_for_full_image(generation)
        shown = self.shown_png()
        for name, ask, region in (("NoRegion", False, None), ("WithRegion", True, "0.4,0.4,3.6,3.6")):
            with self.subTest(name=name):
                if ask:
                    self.by_id("save-region").click()
                self.set_field("save-name", name)
                self.by_id("save-button").click()
                WebDriverWait(self.browser, TIMEOUT).until(
                    lambda b: "Saved" in self.by_id("save-message").text)
                with open(os.path.join(self.presets, name + ".rsc")) as f:
                    text = f.read()
                if region:
                    self.assertIn("Region = " + region + "\n", text)
                else:
                    self.assertNotIn("Region", text)
                generation = self.wait_for_full_image(generation)
                self.assertEqual(self.assert_shows_its_command(), shown, "the view stays")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("moxpreview")
    parser.add_argument("presets")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
