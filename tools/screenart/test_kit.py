#!/usr/bin/env python3
"""Checks of the screen-art kit and its generator (run by the test command):

- the committed pieces and timelines are exactly what the screen modules write;
- a round button smaller than a child's finger needs is refused;
- two modules cannot make the same piece or symbol;
- nothing of a rounded panel is drawn outside its rounded outline;
- every library the app links is named on the Credits screen and has its licence file copied by the build;
- no text drawn into a screen's piece runs out of the pill or card it sits on, nor out of the piece.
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

FONT_PATH = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


class FontWidths:
    """Advance widths of a TrueType font, read from its cmap (format 4) and hmtx tables: enough to measure a line of
    the pieces' bold Comfortaa as rsvg-convert lays it out (kerning aside)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        tables = {}
        for i in range(struct.unpack(">H", data[4:6])[0]):
            tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode()] = offset
        self.units = struct.unpack(">H", data[tables["head"] + 18:tables["head"] + 20])[0]
        metrics = struct.unpack(">H", data[tables["hhea"] + 34:tables["hhea"] + 36])[0]
        hmtx = tables["hmtx"]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.glyphs = {}
        cmap = tables["cmap"]
        for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
            platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
            sub = cmap + offset
            if (platform, encoding) == (3, 1) and struct.unpack(">H", data[sub:sub + 2])[0] == 4:
                self._read_format4(data, sub)
                break

    def _read_format4(self, data, sub):
        segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        ends = struct.unpack(f">{segs}H", data[sub + 14:sub + 14 + 2 * segs])
        starts_at = sub + 16 + 2 * segs
        starts = struct.unpack(f">{segs}H", data[starts_at:starts_at + 2 * segs])
        deltas = struct.unpack(f">{segs}h", data[starts_at + 2 * segs:starts_at + 4 * segs])
        ranges_at = starts_at + 4 * segs
        ranges = struct.unpack(f">{segs}H", data[ranges_at:ranges_at + 2 * segs])
        for k in range(segs):
            for code in range(starts[k], min(ends[k], 0x2FF) + 1):
                if ranges[k] == 0:
                    glyph = (code + deltas[k]) & 0xFFFF
                else:
                    at = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                    glyph = struct.unpack(">H", data[at:at + 2])[0]
                    glyph = (glyph + deltas[k]) & 0xFFFF if glyph else 0
                self.glyphs[chr(code)] = glyph

    def width(self, text, size):
        total = 0
        for ch in text:
            g = self.glyphs.get(ch, 0)
            total += self.advances[min(g, len(self.advances) - 1)]
        return total * size / self.units


def text_misfits(svg_text, font):
    """The texts of one piece that run out of their box: the pill or card (a <rect>) under the text's middle, its
    rounded ends kept clear, else the piece's view box. Texts under a rotation are left out."""
    import re
    import xml.etree.ElementTree as ET
    root = ET.fromstring(svg_text)
    ns = "{http://www.w3.org/2000/svg}"
    vx, vy, vw, vh = (float(v) for v in root.get("viewBox").split())
    rects, texts = [], []

    def walk(el, tx, ty, k, inherited):
        attrs = dict(inherited)
        for key in ("font-size", "text-anchor", "stroke", "stroke-width"):
            if el.get(key) is not None:
                attrs[key] = el.get(key)
        transform = el.get("transform", "")
        if "rotate" in transform or "matrix" in transform or "skew" in transform:
            return
        for name, args in re.findall(r"(translate|scale)\(([^)]*)\)", transform):
            nums = [float(v) for v in re.split(r"[ ,]+", args.strip())]
            if name == "translate":
                tx, ty = tx + k * nums[0], ty + k * (nums[1] if len(nums) > 1 else 0)
            else:
                k *= nums[0]
        tag = el.tag.replace(ns, "")
        if tag == "rect":
            x, y = float(el.get("x", 0)), float(el.get("y", 0))
            w, h = float(el.get("width")), float(el.get("height"))
            rx = float(el.get("rx", 0))
            rects.append((tx + k * x, ty + k * y, k * w, k * h, k * min(rx, h / 2)))
        elif tag == "text" and (el.text or "").strip():
            size = k * float(attrs.get("font-size", 16))
            stroke = k * float(attrs.get("stroke-width", 0)) if attrs.get("stroke") not in (None, "none") else 0
            width = font.width(el.text.strip(), size) + stroke
            x, y = tx + k * float(el.get("x", 0)), ty + k * float(el.get("y", 0))
            anchor = attrs.get("text-anchor", "start")
            x0 = x - width / 2 if anchor == "middle" else x - width if anchor == "end" else x - stroke / 2
            texts.append((el.text.strip(), x0, x0 + width, y - 0.35 * size))
        for child in el:
            walk(child, tx, ty, k, attrs)

    walk(root, 0, 0, 1, {})
    out = []
    for text, x0, x1, mid_y in texts:
        box = (vx, vx + vw, "the piece")
        for rx, ry, rw, rh, r in rects:
            # the smallest rectangle under the text's middle holds it
            if rx <= (x0 + x1) / 2 <= rx + rw and ry <= mid_y <= ry + rh and rw < box[1] - box[0]:
                box = (rx + 0.3 * r, rx + rw - 0.3 * r, f"its box {rx:g}..{rx + rw:g}")
        if x0 < box[0] - 0.5 or x1 > box[1] + 0.5:
            out.append(f"{text!r} spans {x0:.1f}..{x1:.1f}, beyond {box[2]}")
    return out


@unittest.skipUnless(os.path.exists(FONT_PATH), "the Comfortaa font (fonts-comfortaa) is not installed")
class TextStaysInItsBox(unittest.TestCase):
    def setUp(self):
        self.font = FontWidths(FONT_PATH)

    def test_the_measure_catches_a_label_that_runs_out_of_its_pill(self):
        # The new-best badge as it once was: the words centred on a pill too short for them.
        pill = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="-120 -62 240 124">'
                '<rect x="-40" y="-30" width="152" height="60" rx="30"/>'
                '<g font-family="Comfortaa" font-weight="bold" text-anchor="middle" font-size="28">'
                '<text x="38" y="12" stroke="#2D3047" stroke-width="6">NEW BEST!</text></g></svg>')
        self.assertEqual(len(text_misfits(pill, self.font)), 1)
        roomy = pill.replace('x="-40" y="-30" width="152"', 'x="-80" y="-30" width="260"').replace('viewBox="-120 -62 240 124"',
                                                                    'viewBox="-120 -62 360 124"')
        self.assertEqual(text_misfits(roomy, self.font), [])

    def test_no_text_of_a_screen_piece_leaves_its_box(self):
        found = []
        base = os.path.join(ROOT, "assets", "art", "pieces", "screens")
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if name.endswith(".svg"):
                    with open(os.path.join(folder, name)) as f:
                        found += [f"{name}: {m}" for m in text_misfits(f.read(), self.font)]
        self.assertEqual(found, [])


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
