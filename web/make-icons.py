#!/usr/bin/env python3
"""Makes the web app's icons from the robot's own art: the robot's face (antenna, head, open eyes, smile, as the
rig places them at rest) on a round sky badge.

    make-icons.py OUTDIR

writes into OUTDIR:
  icon-192.png, icon-512.png      the badge, for the manifest ("any")
  icon-maskable-512.png           the face inside the middle 60 % of a full-bleed square of sky, so that any
                                  mask a launcher cuts (circle, squircle, rounded square) keeps it whole
  favicon.ico                     16, 32 and 48 pixels, PNG-compressed entries
  apple-touch-icon.png            180 pixels, full-bleed (that platform rounds the corners itself)

The pieces are the committed SVGs under assets/art/pieces/robot; rsvg-convert draws them. The output is the same
bytes on every run (rsvg-convert is deterministic, the ICO is written here field by field).
"""
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PIECES = os.path.join(HERE, "..", "assets", "art", "pieces", "robot")

NAVY = "#2D3047"
SKY_TOP, SKY_BOTTOM = "#8FD3FF", "#CDEFFF"
GRASS = "#7BC74D"

# The face in the head's frame (origin at the head's centre, as the rig has it): the antenna stands on top of
# the head (HEAD_HALF above the centre), the mouth 45 below the centre.
FACE = [("gadgel_antenna", 0, -100), ("gadgel_head", 0, 0), ("gadgel_eyes_white", 0, 0), ("gadgel_pupils", 0, 0),
        ("gadgel_mouth_smile", 0, 45)]
# The face's extent in that frame: head 412 wide (with its ear bolts), antenna bulb to the chin.
FACE_W, FACE_TOP, FACE_BOTTOM = 412.0, -172.0, 106.0


def inner(name):
    """The drawing of one piece: its SVG without the outer element and comments."""
    with open(os.path.join(PIECES, name + ".svg"), encoding="utf-8") as f:
        text = f.read()
    body = re.sub(r"^.*?<svg[^>]*>", "", text, count=1, flags=re.S)
    body = re.sub(r"</svg>\s*$", "", body.strip())
    return re.sub(r"<!--.*?-->", "", body, flags=re.S)


def face(cx, cy, width):
    """The face placed with its middle at (cx, cy), width units wide."""
    s = width / FACE_W
    mid = (FACE_TOP + FACE_BOTTOM) / 2
    parts = "".join(f'<g transform="translate({x} {y})">{inner(n)}</g>' for n, x, y in FACE)
    return f'<g transform="translate({cx} {cy}) scale({s:.6f}) translate(0 {-mid})">{parts}</g>'


def badge_svg():
    """A round badge: sky, a strip of grass, a navy ring, the face filling most of it."""
    return f'''<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{SKY_TOP}"/>
<stop offset="1" stop-color="{SKY_BOTTOM}"/></linearGradient>
<clipPath id="disc"><circle cx="256" cy="256" r="236"/></clipPath></defs>
<circle cx="256" cy="256" r="236" fill="url(#sky)"/>
<rect x="0" y="400" width="512" height="112" fill="{GRASS}" clip-path="url(#disc)"/>
<circle cx="256" cy="256" r="236" fill="none" stroke="{NAVY}" stroke-width="16"/>
{face(256, 262, 440)}
</svg>'''


def square_svg(face_share):
    """Full-bleed sky with the face face_share of the width across (a maskable icon keeps it in the safe zone)."""
    return f'''<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{SKY_TOP}"/>
<stop offset="1" stop-color="{SKY_BOTTOM}"/></linearGradient></defs>
<rect width="512" height="512" fill="url(#sky)"/>
<rect x="0" y="{256 + 512 * face_share * 0.42:.1f}" width="512" height="512" fill="{GRASS}"/>
{face(256, 256, 512 * face_share)}
</svg>'''


def render(svg, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", out],
                   input=svg.encode("utf-8"), check=True)


def write_ico(pngs, out):
    """An ICO file whose entries are PNG images (every browser reads these)."""
    datas = []
    for size, path in pngs:
        with open(path, "rb") as f:
            datas.append((size, f.read()))
    head = struct.pack("<HHH", 0, 1, len(datas))
    offset = 6 + 16 * len(datas)
    entries, blobs = b"", b""
    for size, data in datas:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    with open(out, "wb") as f:
        f.write(head + entries + blobs)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icons.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    badge = badge_svg()
    render(badge, 192, os.path.join(out, "icon-192.png"))
    render(badge, 512, os.path.join(out, "icon-512.png"))
    # The safe zone of a maskable icon is the circle of 80 % of its width; the face, 60 % across, sits inside it.
    render(square_svg(0.60), 512, os.path.join(out, "icon-maskable-512.png"))
    render(square_svg(0.80), 180, os.path.join(out, "apple-touch-icon.png"))
    small = []
    for size in (16, 32, 48):
        p = os.path.join(out, f".favicon-{size}.png")
        render(badge, size, p)
        small.append((size, p))
    write_ico(small, os.path.join(out, "favicon.ico"))
    for _, p in small:
        os.remove(p)


if __name__ == "__main__":
    main()
