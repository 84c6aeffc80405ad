#!/usr/bin/env python3
"""Checks of the screen-art kit and its generator (run by the test command):

- the committed pieces and timelines are exactly what the screen modules write;
- a round button smaller than a child's finger needs is refused;
- two modules cannot make the same piece or symbol.
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402
import make_screen_art  # noqa: E402


class ScreenArtKit(unittest.TestCase):
    def test_committed_output_is_what_the_modules_write(self):
        self.assertEqual(make_screen_art.main(["--check"]), 0)

    def test_round_buttons_are_big_enough_for_a_child(self):
        art = kit.ScreenArt("t")
        art.round_button("ok_face", kit.MIN_TARGET / 2, "#FFD93D")
        with self.assertRaises(kit.ArtError):
            art.round_button("small_face", kit.MIN_TARGET / 2 - 1, "#FFD93D")

    def test_names_are_unique_across_modules(self):
        a, b = kit.ScreenArt("a"), kit.ScreenArt("b")
        a.rounded_panel("panel_x", 300, 200)
        b.rounded_panel("panel_x", 300, 200)
        with self.assertRaises(kit.ArtError):
            make_screen_art.planned_files([a, b])
        with self.assertRaises(kit.ArtError):
            a.symbol("Same", [])
            a.symbol("Same", [])

    def test_frames_button_stops_on_each_labelled_frame(self):
        art = kit.ScreenArt("t")
        art.frames_button("RecordButton", ["rec_idle", "rec_on"], labels={"idle": 1, "on": 2})
        t = art.symbols["RecordButton"]
        self.assertEqual(t["frames"], 2)
        self.assertEqual(t["actions"], {"1": "stop", "2": "stop"})
        self.assertEqual([c.get("from") for c in t["children"]], [1, 2])
        self.assertEqual(t["labels"], {"idle": 1, "on": 2})


if __name__ == "__main__":
    unittest.main()
