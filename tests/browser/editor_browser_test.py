#!/usr/bin/env python3
"""The live editor in a real browser: headless Chromium driven by Selenium.

Starts `moxpreview serve` on a free port over a copy of the shipped presets,
then checks that the page loads without console errors, that a slider change
renders a new image byte-identical to `moxpreview render` with the same
options, that "save as preset" writes a catalog `render --preset` reads, that a
hostile Host or Origin is refused, that a page of another site can neither
render, learn which presets exist nor save, and that Ctrl-C stops the server
(a second one at once, while a slow client holds a request open).

    editor_browser_test.py MOXPREVIEW PRESETS [--screenshot FILE]

Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM;
chromedriver on PATH or in $CHROMEDRIVER.
"""
import argparse
import base64
import http.client
import http.server
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None
TIMEOUT = 60


def find_program(setting, names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("none of %s on PATH; set %s" % (", ".join(names), setting))


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("CHROMIUM", ["chromium", "chromium-browser"])
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1400,1000"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(find_program("CHROMEDRIVER", ["chromedriver"]))
    return webdriver.Chrome(service=service, options=options)


class Editor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="moxpreview-editor-")
        cls.presets = os.path.join(cls.scratch, "presets")
        shutil.copytree(ARGS.presets, cls.presets)
        cls.server = subprocess.Popen(
            [ARGS.moxpreview, "serve", "--port", "0", "--presets", cls.presets, "--threads", "2"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            cls.server.kill()
            raise RuntimeError("no URL in: " + line + cls.server.stderr.read())
        cls.port = int(match.group(1))
        cls.url = "http://127.0.0.1:%d/" % cls.port
        cls.browser = start_browser(os.path.join(cls.scratch, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        if cls.server.poll() is None:
            cls.server.kill()
            cls.server.wait()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # ---- helpers ----------------------------------------------------------

    def request(self, path, host=None, origin=None, body=None, fetch_site="same-origin"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.putrequest("GET" if body is None else "POST", path, skip_host=True)
        connection.putheader("Host", host or "127.0.0.1:%d" % self.port)
        if origin:
            connection.putheader("Origin", origin)
        if fetch_site:
            connection.putheader("Sec-Fetch-Site", fetch_site)
        if body is not None:
            connection.putheader("Content-Type", "application/x-www-form-urlencoded")
            connection.putheader("Content-Length", str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, body

    def console_errors(self):
        return [e for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]

    def wait_for_full_image(self, after_generation=0):
        def done(browser):
            image = browser.find_element(By.ID, "image")
            generation = int(image.get_attribute("data-generation") or 0)
            return image.get_attribute("data-full") == "1" and generation > after_generation
        WebDriverWait(self.browser, TIMEOUT).until(done)
        return int(self.browser.find_element(By.ID, "image").get_attribute("data-generation"))

    def shown_png(self):
        script = """
            const done = arguments[arguments.length - 1];
            fetch(document.getElementById("image").src).then(r => r.arrayBuffer()).then(b => {
                let s = "";
                for (const byte of new Uint8Array(b)) s += String.fromCharCode(byte);
                done(btoa(s));
            });"""
        return base64.b64decode(self.browser.execute_async_script(script))

    def cli_png(self, args):
        output = os.path.join(self.scratch, "cli.png")
        args = list(args)
        args[args.index("-o") + 1] = output
        # The shown command names the presets folder the server was given.
        if "--presets" not in args:
            args += ["--presets", self.presets]
        subprocess.run([ARGS.moxpreview] + args + ["--quiet"], check=True)
        with open(output, "rb") as f:
            return f.read()

    def shown_command(self):
        return json.loads(self.browser.find_element(By.ID, "command").get_attribute("data-args"))

    def open_page(self, preset):
        self.browser.get(self.url + "?preset=" + preset)
        return self.wait_for_full_image()

    # ---- tests, in name order ---------------------------------------------

    def test_0_page_loads_without_console_errors(self):
        self.open_page("WhiteMarble")
        self.assertEqual(self.console_errors(), [])
        self.assertEqual(Select(self.browser.find_element(By.ID, "start")).first_selected_option
                         .get_attribute("value"), "preset:WhiteMarble")
        self.assertRegex(self.browser.find_element(By.ID, "status").text,
                         r"^quick 128x128: \d+ ms; full 512x512: \d+ ms$")
        self.assertEqual(self.shown_png(), self.cli_png(self.shown_command()))
        if ARGS.screenshot:
            self.browser.save_screenshot(ARGS.screenshot)

    def test_1_every_start_point_renders(self):
        generation = self.open_page("WhiteMarble")
        keys = [o.get_attribute("value") for o in
                Select(self.browser.find_element(By.ID, "start")).options]
        self.assertIn("texture:spline", keys)
        self.assertIn("preset:Agate", keys)
        for key in keys:
            with self.subTest(start=key):
                Select(self.browser.find_element(By.ID, "start")).select_by_value(key)
                generation = self.wait_for_full_image(generation)
                self.assertNotEqual(self.browser.find_element(By.ID, "status")
                                    .get_attribute("class"), "error")
        self.assertEqual(self.console_errors(), [])

    def test_2_slider_change_renders_the_cli_image(self):
        before = self.open_page("WhiteMarble")
        first = self.shown_png()
        slider = self.browser.find_element(By.ID, "slider-gain")
        for _ in range(5):
            slider.send_keys(Keys.ARROW_LEFT)
        # Each key press superseded the render before it; the image shown is
        # the last one's.
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: b.find_element(By.ID, "option-gain").get_attribute("value") == "0.75")
        generation = self.wait_for_full_image(before + 4)
        args = self.shown_command()
        self.assertIn("--gain=0.75", args)
        shown = self.shown_png()
        self.assertNotEqual(shown, first)
        self.assertEqual(shown, self.cli_png(args))
        self.assertEqual(int(self.browser.find_element(By.ID, "image")
                             .get_attribute("data-generation")), generation)
        self.assertEqual(self.console_errors(), [])

    def test_3_save_as_preset_writes_a_catalog_render_reads(self):
        before = self.open_page("WhiteMarble")
        slider = self.browser.find_element(By.ID, "slider-octaves")
        slider.send_keys(Keys.ARROW_RIGHT)
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: b.find_element(By.ID, "option-octaves").get_attribute("value") == "14.1")
        edited = self.wait_for_full_image(before)
        shown = self.shown_png()
        self.browser.find_element(By.ID, "save-name").send_keys("BrowserSaved")
        self.browser.find_element(By.ID, "save-description").send_keys("saved by the browser test")
        self.browser.find_element(By.ID, "save-button").click()
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: "Saved" in b.find_element(By.ID, "save-message").text)
        with open(os.path.join(self.presets, "BrowserSaved.rsc")) as f:
            keys = [line.split("=")[0].strip() for line in f
                    if line.strip() and not line.startswith("#")]
        self.assertEqual(keys, ["InheritsFrom", "Description", "Octaves"])
        # The page now starts from the new preset, with nothing changed.
        self.wait_for_full_image(edited)
        self.assertEqual(Select(self.browser.find_element(By.ID, "start")).first_selected_option
                         .get_attribute("value"), "preset:BrowserSaved")
        self.assertEqual(self.shown_png(), shown)
        self.assertEqual(
            self.cli_png(["render", "marble", "--preset", "BrowserSaved", "--size", "512x512",
                          "-o", "x.png"]), shown)
        self.assertEqual(self.console_errors(), [])

    def test_4_hostile_host_and_origin_are_refused(self):
        own = "127.0.0.1:%d" % self.port
        cases = [
            (own, None, 200),
            ("localhost:%d" % self.port, None, 200),
            ("evil.example", None, 403),
            ("evil.example:%d" % self.port, None, 403),  # DNS rebinding keeps the port
            ("127.0.0.1:1", None, 403),
            (own, "http://evil.example", 403),
            (own, "http://" + own, 200),
        ]
        for host, origin, status in cases:
            with self.subTest(host=host, origin=origin):
                self.assertEqual(self.request("/api/textures", host, origin)[0], status)
        # What a browser marks as another site's, and an unmarked render.
        cases = [
            ("/", "cross-site", 403),
            ("/", "same-site", 403),
            ("/", "none", 200),
            ("/api/render?texture=noise&size=8", None, 403),
            ("/api/render?texture=noise&size=8", "same-origin", 200),
        ]
        for path, fetch_site, status in cases:
            with self.subTest(path=path, fetch_site=fetch_site):
                status_got, _ = self.request(path, fetch_site=fetch_site)
                self.assertEqual(status_got, status)

    def test_4_foreign_page_can_neither_render_nor_save(self):
        # The page's own requests pass on what the browser marks them with.
        self.open_page("WhiteMarble")
        script = """
            const done = arguments[arguments.length - 1];
            Promise.all(["/api/presets", "/api/render?texture=noise&size=8"].map(
                path => fetch(path).then(r => r.status))).then(done);"""
        self.assertEqual(self.browser.execute_async_script(script), [200, 200])

        # Another site's page (another port of this machine) tries images,
        # which report whether they loaded, and a form that saves.
        own = "http://127.0.0.1:%d" % self.port
        page = ("""<!DOCTYPE html><title>foreign</title>
            <iframe name="sink"></iframe>
            <form id="save" method="POST" action="%s/api/presets" target="sink">
            <input name="name" value="ForeignSave"><input name="from" value="WhiteMarble">
            </form>""" % own).encode()
        # Four renders of a minute each would take every render slot; the
        # other two tell by loading or not whether a preset exists.
        images = ["/api/render?texture=marble&size=2048&octaves=1000&z=%d" % z for z in range(4)]
        images += ["/api/render?texture=marble&preset=%s&size=8" % name
                   for name in ["WhiteMarble", "Secret"]]
        add_images = """
            for (const path of arguments[0]) {
                const image = document.createElement("img");
                image.src = arguments[1] + path;
                document.body.append(image);
            }"""

        class Foreign(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        # Threads of its own: the browser may open a connection it sends
        # nothing on, which would hold a single-threaded server.
        foreign = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Foreign)
        foreign.daemon_threads = True
        threading.Thread(target=foreign.serve_forever, daemon=True).start()
        try:
            self.browser.get("http://127.0.0.1:%d/" % foreign.server_address[1])
            self.browser.execute_script(add_images, images, own)
            # Refused at once, not rendered: the editor's own render still runs.
            time.sleep(0.5)
            self.assertEqual(self.request("/api/render?texture=noise&size=8")[0], 200)
            WebDriverWait(self.browser, 5).until(lambda b: b.execute_script(
                "return [...document.images].every(i => i.complete)"))
            # Every image failed alike: no name revealed.
            self.assertEqual(self.browser.execute_script(
                "return [...document.images].map(i => i.naturalWidth)"), [0] * 6)
            self.browser.execute_script("document.getElementById('save').submit()")
            time.sleep(1)
        finally:
            foreign.shutdown()
            foreign.server_close()
        self.assertFalse(os.path.exists(os.path.join(self.presets, "ForeignSave.rsc")))

    def test_4_oversized_requests_are_refused(self):
        self.assertEqual(self.request("/api/presets", body=b"name=" + b"A" * 70000)[0], 413)
        # The form body limit is 8 KiB, as README says.
        self.assertEqual(self.request("/api/presets", body=b"name=" + b"A" * 8187)[0], 400)
        self.assertEqual(self.request("/api/presets", body=b"name=" + b"A" * 8188)[0], 413)
        status, body = self.request("/api/render?texture=marble&size=4096")
        self.assertEqual(status, 400)
        self.assertIn(b"larger than", body)
        # Nothing written but the catalog the save test made.
        self.assertEqual(sorted(os.listdir(self.presets)),
                         sorted(os.listdir(ARGS.presets) + ["BrowserSaved.rsc"]))

    def test_5_ctrl_c_stops_the_server(self):
        self.server.send_signal(signal.SIGINT)
        self.assertEqual(self.server.wait(timeout=30), 0)
        self.assertIn("stopped", self.server.stdout.read())

    def test_6_a_slow_client_holds_no_stop_but_a_render_does(self):
        server = subprocess.Popen(
            [ARGS.moxpreview, "serve", "--port", "0", "--threads", "1", "--presets", self.presets],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
            slow = socket.create_connection(("127.0.0.1", port))
            slow.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
            # Seconds of work on one thread, up to the render budget.
            render = socket.create_connection(("127.0.0.1", port))
            render.sendall(("GET /api/render?texture=marble&octaves=1000&size=1024 HTTP/1.1\r\n"
                            "Host: 127.0.0.1:%d\r\nSec-Fetch-Site: same-origin\r\n\r\n"
                            % port).encode())
            time.sleep(0.5)
            server.send_signal(signal.SIGINT)
            # The first waits for the render in progress, not for the slow
            # client, whose connection it closes.
            slow.settimeout(10)
            self.assertEqual(slow.recv(100), b"")
            self.assertIsNone(server.poll())
            server.send_signal(signal.SIGINT)
            out, _ = server.communicate(timeout=30)
            self.assertEqual(server.returncode, 1)
            self.assertIn("Ctrl-C again stops at once", out)
            slow.close()
            render.close()
        finally:
            if server.poll() is None:
                server.kill()
                server.communicate()

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("moxpreview")
    parser.add_argument("presets")
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
