#!/usr/bin/env python3
"""The live editor's 3D view, in headless Chromium.

Shows textures on objects, orbits the camera by dragging, moves the light by
a drag with Shift, and sets a bump; after every change the image the page
shows must be, byte for byte, what the command line it shows writes.

    object_browser_test.py MOXPREVIEW PRESETS [--screenshots DIR]

The server serves the presets installed beside MOXPREVIEW, as a user finds
them (PRESETS is taken for the stage's one command line).

With --screenshots, the page is saved as DIR/editor-object.png.
"""
import argparse
import os
import shutil
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artist_browser_test as artist  # noqa: E402
from editor_browser_test import start_browser  # noqa: E402

ARGS = None


class Objects(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        artist.ARGS = ARGS
        cls.scratch = tempfile.mkdtemp(prefix="moxpreview-objects-")
        cls.environment = dict(os.environ, XDG_DATA_HOME=os.path.join(cls.scratch, "data"))
        # The installed presets, as a user finds them: none of them the user's own.
        cls.server, cls.url = artist.start_server(ARGS.moxpreview, [], cls.environment)
        cls.browser = start_browser(os.path.join(cls.scratch, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.kill()
        cls.server.wait()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # The page helpers of the artist's tests.
    for name in ("by_id", "generation", "wait_for_full_image", "fetch_png", "shown_png",
                 "shown_command", "cli_png", "assert_shows_its_command", "open_page",
                 "choose_start", "set_field", "console_errors"):
        locals()[name] = getattr(artist.Artist, name)

    def history(self):
        return self.browser.execute_script("return editor.history.length")

    def option(self, name):
        args = self.shown_command()
        prefix = "--" + name + "="
        return next((a[len(prefix):] for a in args if a.startswith(prefix)), None)

    def drag(self, dx, dy, shift=False):
        chain = ActionChains(self.browser)
        if shift:
            chain.key_down(Keys.SHIFT)
        chain.move_to_element(self.by_id("viewport")).click_and_hold() \
            .move_by_offset(dx // 2, dy // 2).move_by_offset(dx - dx // 2, dy - dy // 2).release()
        if shift:
            chain.key_up(Keys.SHIFT)
        chain.perform()

    def test_1_orbit_and_light_keep_the_image_the_commands(self):
        generation = self.open_page("texture:fbm")
        flat = self.shown_png()
        Select(self.by_id("object-shape")).select_by_value("sphere")
        generation = self.wait_for_full_image(generation)
        sphere = self.assert_shows_its_command()
        self.assertNotEqual(sphere, flat)
        self.assertEqual(self.option("object"), "sphere")
        self.assertEqual(self.option("view"), "30,25,3.2")
        region = self.option("region")
        history = self.history()

        # A drag to the left turns the camera the other way round; the
        # region (the texture) stays, and no undo step is made.
        self.drag(-80, 0)
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.option("view"), "70,25,3.2")
        self.assertEqual(self.option("light"), "-60,45")
        self.assertEqual(self.option("region"), region)
        self.assertEqual(self.history(), history)
        self.assert_shows_its_command()

        # With Shift the drag moves the light and leaves the camera.
        self.drag(40, -20, shift=True)
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.option("view"), "70,25,3.2")
        self.assertEqual(self.option("light"), "-80,55")
        self.assert_shows_its_command()

        # The arrow keys orbit too, away from the form controls.
        ActionChains(self.browser).move_to_element(self.by_id("status")).click() \
            .send_keys(Keys.ARROW_RIGHT).perform()
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.option("view"), "65,25,3.2")
        self.assert_shows_its_command()

        # A bump from the texture's own height, on a plane seen from above:
        # the normal map, lit.
        Select(self.by_id("object-shape")).select_by_value("plane")
        generation = self.wait_for_full_image(generation)
        self.set_field("object-view", "0,90,2.5")
        self.set_field("object-bump", "0.2")
        generation = self.wait_for_full_image(generation)
        self.assertEqual(self.option("bump"), "0.2")
        self.assertEqual(self.option("view"), "0,90,2.5")
        self.assert_shows_its_command()
        self.assertEqual(self.console_errors(), [])

    def test_2_colour_textures_on_objects_leave_out_the_flat_views(self):
        generation = self.open_page("WhiteMarble")
        self.by_id("view-tile").click()
        generation = self.wait_for_full_image(generation)
        Select(self.by_id("object-shape")).select_by_value("torus")
        generation = self.wait_for_full_image(generation)
        args = self.shown_command()
        self.assertNotIn("--tile", args)
        self.assertFalse(self.by_id("object-bump").is_displayed(), "no bump for a colour texture")
        self.assert_shows_its_command()
        # Back to the flat view: the tiles come back.
        Select(self.by_id("object-shape")).select_by_value("")
        generation = self.wait_for_full_image(generation)
        self.assertIn("--tile", self.shown_command())
        self.assertIsNone(self.option("object"))
        self.assert_shows_its_command()
        if ARGS.screenshots:
            self.by_id("view-tile").click()
            generation = self.wait_for_full_image(generation)
            Select(self.by_id("object-shape")).select_by_value("sphere")
            self.wait_for_full_image(generation)
            self.browser.save_screenshot(os.path.join(ARGS.screenshots, "editor-object.png"))

    def test_3_not_offered_for_the_ramp(self):
        self.open_page("texture:ramp")
        self.assertFalse(self.by_id("object-row").is_displayed())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("moxpreview")
    parser.add_argument("presets")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
