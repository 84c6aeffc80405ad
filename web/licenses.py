#!/usr/bin/env python3
"""Writes the site's licenses folder: the licences of everything the page ships.

    licenses.py OUT_DIR

For each component linked into gadgel.wasm or packed into its data (or used to make its sounds), the
Debian package's copyright file is copied as PACKAGE.txt, and every licence text those files only
point to (/usr/share/common-licenses/NAME) is copied into common/. index.html lists the components
with their licences and says how the page meets libsoxr's LGPL 2.1: the relinking kit and the
library's source in ../source/. A copyright file that is missing stops the build: the site must not
go out without the notices its components ask for.
"""
import html
import os
import re
import shutil
import sys

# (Debian package, component, what the page does with it, licence). The desktop build's list
# (tools/CMakeLists.txt) without libcurl and OpenSSL, which the page does not use, and with
# emscripten, whose C and C++ libraries and JavaScript runtime are linked into the page.
COMPONENTS = [
    ("libsdl2-2.0-0", "SDL2", "the window, drawing, touch and sound, built from Debian's source with one change "
     "of ours (source/sdl2-webgl-target-switch.patch)", "zlib licence"),
    ("libsoxr0", "libsoxr", "the microphone's sample-rate conversion; linked into gadgel.wasm statically, see below",
     "GNU LGPL 2.1 or later"),
    ("libstb0", "stb", "reading the images, the font and the sounds", "MIT licence (or public domain)"),
    ("nlohmann-json3-dev", "JSON for Modern C++", "reading and writing JSON", "MIT licence"),
    ("emscripten", "Emscripten", "its C and C++ libraries (musl, libc++, libc++abi, compiler-rt) and its JavaScript "
     "runtime, built into gadgel.wasm and gadgel.js", "MIT or University of Illinois/NCSA licence; its parts' own "
     "licences in its notice"),
    ("fonts-comfortaa", "Comfortaa font", "the app's text", "SIL Open Font License 1.1"),
    ("fluid-soundfont-gm", "FluidR3 General MIDI soundfont", "some of the app's sounds are played with it",
     "MIT licence"),
    ("espeak-ng-data", "eSpeak NG voices", "some of the app's sounds are spoken with them", "GNU GPL 3 or later"),
    ("libvorbis0a", "libvorbis", "the sounds' encoder", "BSD 3-clause licence"),
]

COMMON = "/usr/share/common-licenses/"

PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>GADGEL: licences</title>
<style>
  body {{ font-family: "Trebuchet MS", sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em;
         color: #2D3047; line-height: 1.45; }}
  h1 {{ color: #5EC4C9; }}
  td, th {{ text-align: left; vertical-align: top; padding: 0.3em 0.6em; border-bottom: 1px solid #ddd; }}
  code {{ background: #f3f3f3; padding: 0 0.2em; }}
</style>
</head>
<body>
<h1>Licences</h1>
<p>GADGEL in the browser is made with the open components below. Each link opens the component's full copyright
and licence notice; the licence texts those notices name are in <a href="common/index.html">common/</a>.</p>
<table>
<tr><th>Component</th><th>In the page</th><th>Licence</th></tr>
{rows}
</table>
<h2>libsoxr and the LGPL</h2>
<p>libsoxr is covered by the GNU Lesser General Public License, version 2.1 or later
(<a href="common/LGPL-2.1">common/LGPL-2.1</a>), and is linked into <code>gadgel.wasm</code> statically. So that you
can change libsoxr and run the page with your version, this site carries:</p>
<ul>
<li>the library's complete source as it was built: Debian's source package {soxr_source}
(unpack it with <code>dpkg-source -x {soxr_dsc}</code>);</li>
<li><a href="../source/gadgel-web-relink.tar.gz">gadgel-web-relink.tar.gz</a>: the rest of the program as
WebAssembly object files and libraries, with <code>relink.sh</code>, which links them with a libsoxr of your
own into a new <code>gadgel.js</code> and <code>gadgel.wasm</code> (its README.txt tells how to build libsoxr
for it).</li>
</ul>
<p>Put the two new files in place of the site's own; the data packages and the page stay as they are.</p>
</body>
</html>
"""


def main():
    out = sys.argv[1]
    source_dir = sys.argv[2] if len(sys.argv) > 2 else None
    os.makedirs(os.path.join(out, "common"), exist_ok=True)
    rows, common = [], set()
    for package, name, role, licence in COMPONENTS:
        copyright_file = f"/usr/share/doc/{package}/copyright"
        if not os.path.isfile(copyright_file):
            sys.exit(f"licenses.py: {copyright_file} is missing; install the packages of scripts/setup")
        with open(copyright_file, encoding="utf-8", errors="replace") as f:
            text = f.read()
        common.update(re.findall(re.escape(COMMON) + r"([A-Za-z0-9.+-]*[A-Za-z0-9+])", text))
        shutil.copyfile(copyright_file, os.path.join(out, package + ".txt"))
        rows.append(f'<tr><td><a href="{package}.txt">{html.escape(name)}</a></td><td>{html.escape(role)}</td>'
                    f"<td>{html.escape(licence)}</td></tr>")
    common.add("LGPL-2.1")   # the page's own text links to it
    for name in sorted(common):
        if os.path.isfile(COMMON + name):
            shutil.copyfile(COMMON + name, os.path.join(out, "common", name))
    listing = "".join(f'<li><a href="{n}">{n}</a></li>' for n in sorted(os.listdir(os.path.join(out, "common"))))
    with open(os.path.join(out, "common", "index.html"), "w") as f:
        f.write(f'<!doctype html><meta charset="utf-8"><title>Licence texts</title><ul>{listing}</ul>\n')

    dsc = sorted(n for n in os.listdir(source_dir) if n.endswith(".dsc")) if source_dir else []
    if not dsc:
        sys.exit("licenses.py: no libsoxr source package given")
    files = sorted(n for n in os.listdir(source_dir) if n.startswith("libsoxr_"))
    soxr_source = ", ".join(f'<a href="../source/{n}">{n}</a>' for n in files)
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(PAGE.format(rows="\n".join(rows), soxr_source=soxr_source, soxr_dsc=html.escape(dsc[0])))


if __name__ == "__main__":
    main()
