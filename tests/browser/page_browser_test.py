#!/usr/bin/env python3
"""The editor as a static page, in a real browser: headless Chromium driven by
Selenium against `python3 -m http.server` on 127.0.0.1 serving the folder that
moxpreview-page wrote.

Checks that the page's image for five presets and the views (a ramp, tiled
and seamless; levels; a normal map) has the RGB bytes of `moxpreview render`
with the page's own command line, that a slider move redraws with no request to the server, and
that a save is offered as the download of a catalog `render --preset` reads.

    page_browser_test.py MOXPREVIEW PAGE_FOLDER PRESETS
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artist_browser_test as artist  # noqa: E402
import editor_browser_test as served  # noqa: E402
from editor_browser_test import start_browser  # noqa: E402

ARGS = None
TIMEOUT = served.TIMEOUT


def png_rgb(data):
    """The width, height and RGB bytes of an 8-bit grey or RGB PNG."""
    rows = artist.png_rows(data)
    return len(rows[0]), len(rows), bytes(
        c for row in rows for pixel in row for c in (pixel * 3 if len(pixel) == 1 else pixel))


def same_image(a, b):
    """Whether two PNGs hold the same size and RGB bytes (compared whole: a
    failing assertEqual would diff megabytes)."""
    return png_rgb(a) == png_rgb(b)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="moxpreview-page-")
        cls.downloads = os.path.join(cls.scratch, "downloads")
        os.mkdir(cls.downloads)
        cls.server = subprocess.Popen(
            ["/usr/bin/python3", "-m", "http.server", "0", "--bind", "127.0.0.1",
             "--directory", ARGS.page], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, bufsize=1)
        match = re.search(r"port (\d+)", cls.server.stdout.readline())
        cls.url = "http://127.0.0.1:%s/" % match.group(1)
        # Every request the server logs: "... "GET /path HTTP/1.1" 200 -".
        cls.requests = []
        threading.Thread(target=cls.read_log, daemon=True).start()
        cls.browser = start_browser(os.path.join(cls.scratch, "profile"))
        cls.browser.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": cls.downloads})

    @classmethod
    def read_log(cls):
        for line in cls.server.stdout:
            if '"GET ' in line or '"POST ' in line:
                cls.requests.append(line)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.kill()
        cls.server.wait()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # The page is the served editor's: its helpers read it alike.
    wait_for_full_image = served.Editor.wait_for_full_image
    shown_png = served.Editor.shown_png
    shown_command = served.Editor.shown_command
    open_page = served.Editor.open_page
    console_errors = served.Editor.console_errors

    def cli_png(self, args, presets=None):
        output = os.path.join(self.scratch, "cli.png")
        args = list(args)
        args[args.index("-o") + 1] = output
        # The shown command names the folder the page's presets were bundled from.
        if "--presets" in args:
            del args[args.index("--presets"):args.index("--presets") + 2]
        subprocess.run([ARGS.moxpreview] + args + ["--presets", presets or ARGS.presets,
                                                   "--quiet"], check=True)
        with open(output, "rb") as f:
            return f.read()

    def test_presets_show_the_tools_pixels(self):
        # name, view settings by element id (a select's value, or a box to tick)
        # and the arguments they show.
        cases = [("WhiteMarble", {}, []), ("Granite", {}, []), ("Agate", {}, []),
                 ("BrickWall", {}, []),
                 ("Clouds", {"view-mode": "ramp", "view-ramp": "Sunset", "view-tile": True,
                             "view-seamless": True}, ["--ramp", "--tile", "--seamless"]),
                 ("Flames", {"view-levels": True}, ["--levels"]),
                 ("Flames", {"view-mode": "normal"}, ["--normal-map"])]
        for preset, view, views in cases:
            with self.subTest(preset=preset):
                generation = self.open_page(preset)
                for element, value in view.items():
                    if value is True:
                        self.browser.find_element(By.ID, element).click()
                    else:
                        Select(self.browser.find_element(By.ID, element)).select_by_value(value)
                    generation = self.wait_for_full_image(generation)
                args = self.shown_command()
                for argument in views:
                    self.assertTrue(any(a.split("=")[0] == argument for a in args), args)
                page, tool = png_rgb(self.shown_png()), png_rgb(self.cli_png(args))
                self.assertEqual(page[:2], tool[:2])
                self.assertTrue(page[2] == tool[2], "the RGB bytes differ")
        self.assertEqual(self.console_errors(), [])

    def test_slider_move_redraws_without_the_server(self):
        before = self.open_page("WhiteMarble")
        first = self.shown_png()
        time.sleep(0.2)  # the log line of the last request may still be on its way
        served = len(self.requests)
        slider = self.browser.find_element(By.ID, "slider-gain")
        for _ in range(5):
            slider.send_keys(Keys.ARROW_LEFT)
        WebDriverWait(self.browser, TIMEOUT).until(
            lambda b: b.find_element(By.ID, "option-gain").get_attribute("value") == "0.75")
        self.wait_for_full_image(before + 4)
        args = self.shown_command()
        self.assertIn("--gain=0.75", args)
        shown = self.shown_png()
        self.assertFalse(same_image(shown, first))
        self.assertTrue(same_image(shown, self.cli_png(args)), "the RGB bytes differ")
        time.sleep(0.2)
        self.assertEqual(self.requests[served:], [])

    def test_save_downloads_a_catalog_render_reads(self):
        before = self.open_page("WhiteMarble")
        slider = self.browser.find_element(By.ID, "slider-gain")
        slider.send_keys(Keys.ARROW_LEFT)
        self.wait_for_full_image(before)
        args = self.shown_command()
        self.browser.find_element(By.ID, "save-name").send_keys("PaleMarble")
        self.browser.find_element(By.ID, "save-button").click()
        catalog = os.path.join(self.downloads, "PaleMarble.rsc")
        WebDriverWait(self.browser, TIMEOUT).until(lambda b: os.path.exists(catalog))
        presets = os.path.join(self.scratch, "presets")
        os.mkdir(presets)
        shutil.copy(catalog, presets)
        # The saved preset renders as the image the page showed before the save.
        size = args.index("--size")
        saved = ["render", "marble", "--preset", "PaleMarble"] + args[size:size + 2] + ["-o", "-"]
        self.assertTrue(same_image(self.cli_png(saved, presets), self.cli_png(args)))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("moxpreview")
    parser.add_argument("page")
    parser.add_argument("presets")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
