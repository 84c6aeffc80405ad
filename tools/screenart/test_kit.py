#!/usr/bin/env python3
"""Checks of the screen-art kit and its generator (run by the test command):

- the committed pieces and timelines are exactly what the screen modules write;
- a round button smaller than a child's finger needs is refused;
- two modules cannot make the same piece or symbol;
- nothing of a rounded panel is drawn outside its rounded outline;
- every library the app links is named on the Credits screen and has its licence file copied by the build.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402
import make_screen_art  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "screens"))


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

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert is not installed")
    def test_a_rounded_panel_paints_nothing_outside_its_rounded_outline(self):
        # Rendered at 2 pixels per unit; every pixel farther than one unit outside the outline's outer edge must
        # stay transparent, in particular at the rounded corners of the panel's foot, where the shade lies.
        width, height, radius, scale = 300, 200, 44, 2
        art = kit.ScreenArt("t")
        art.rounded_panel("panel_x", width, height, fill=kit.CREAM, radius=radius)
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "panel.svg")
            with open(src, "w") as f:
                f.write(art.pieces["panel_x"])
            out = os.path.join(tmp, "panel.png")
            subprocess.run(["rsvg-convert", "-w", str(width * scale), "-h", str(height * scale), "-o", out, src],
                           check=True)
            pw, ph, alpha = read_png_alpha(out)
        # The outline's centre line is a rounded rectangle of (width - 4) x (height - 4); its outer edge is 2 out.
        half_w, half_h = (width - kit.OUTLINE_WIDTH) / 2, (height - kit.OUTLINE_WIDTH) / 2
        outer = radius + kit.OUTLINE_WIDTH / 2 + 1
        stray = []
        for py in range(ph):
            for px in range(pw):
                x, y = (px + 0.5) / scale - width / 2, (py + 0.5) / scale - height / 2
                cx = max(abs(x) - (half_w - radius), 0)
                cy = max(abs(y) - (half_h - radius), 0)
                if (cx * cx + cy * cy) ** 0.5 > outer and alpha[py * pw + px] > 0:
                    stray.append((round(x, 1), round(y, 1), alpha[py * pw + px]))
        self.assertEqual(stray[:8], [], f"{len(stray)} pixels drawn outside the panel's outline")


class CreditsCoverTheLinkedLibraries(unittest.TestCase):
    # Each link dependency of the app's runtime: the Credits entry that names it and the Debian package whose
    # copyright file the build copies. The C library's parts (threads, m) are the system's own.
    CREDITED = {
        "PkgConfig::SDL2": ("SDL2", "libsdl2-2.0-0"),
        "PkgConfig::SOXR": ("libsoxr", "libsoxr0"),
        "nlohmann_json::nlohmann_json": ("JSON for Modern C++", "nlohmann-json3-dev"),
        "CURL::libcurl": ("libcurl", "libcurl4"),
    }
    SYSTEM = {"Threads::Threads", "m"}

    def test_every_linked_library_is_credited_with_its_licence_file(self):
        import re
        import info
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            link = re.search(r"target_link_libraries\(gadgel_runtime PUBLIC ([^)]*)\)", f.read())
        with open(os.path.join(ROOT, "tools", "CMakeLists.txt")) as f:
            packages = re.search(r"set\(GADGEL_LICENSE_PACKAGES ([^)]*)\)", f.read())
        self.assertTrue(link and packages)
        credited = {name for name, _, _ in info.COMPONENTS}
        for lib in link.group(1).split():
            if lib in self.SYSTEM:
                continue
            self.assertIn(lib, self.CREDITED, f"{lib} is linked: name it on the Credits screen and here")
            name, package = self.CREDITED[lib]
            self.assertIn(name, credited)
            self.assertIn(package, packages.group(1).split())


def read_png_alpha(path):
    """Width, height and the alpha of every pixel of an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if (depth, colour, chunk[12]) != (8, 6, 0):
                raise ValueError(f"{path}: not an 8-bit RGBA non-interlaced PNG")
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw, stride, prev, alpha = zlib.decompress(idat), width * 4, bytearray(width * 4), []
    for row in range(height):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        alpha.extend(line[3::4])
        prev = line
    return width, height, alpha


if __name__ == "__main__":
    unittest.main()
