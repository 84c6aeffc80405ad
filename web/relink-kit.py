#!/usr/bin/env python3
"""Writes the site's relinking kit: the program without libsoxr, ready to be linked with another one.

    relink-kit.py BUILD_DIR LINK_COMMAND_FILE SOXR_SOURCE_DIR OUT_DIR

libsoxr (LGPL 2.1) is linked into gadgel.wasm statically, so the site must let its users link the
program again with a libsoxr they changed. The kit is made from the very link command the build ran
(CMake's link.txt and the response files it names): every object file and library in it is copied
into the kit, except libsoxr, whose place is taken by the library the user gives; the page's link-time
scripts come along. relink.sh runs that command, so with the same emscripten and the same libsoxr it
writes gadgel.js and gadgel.wasm byte for byte as the site has them (the browser check relinks the kit
and compares). Beside the kit, OUT_DIR gets libsoxr's Debian source package and our SDL2 patch.
"""
import io
import os
import shlex
import shutil
import sys
import tarfile

KIT = "gadgel-web-relink"

README = """GADGEL in the browser: relinking kit

libsoxr, the microphone's sample-rate converter, is covered by the GNU Lesser General Public License
2.1 and is linked into gadgel.wasm statically. This kit holds everything else the program is linked
from, so that you can change libsoxr and run the page with your version:

  objects/   the program's WebAssembly object files and libraries (SDL2 included)
  link/      the scripts the link builds into gadgel.js
  relink.sh  the link command of the site's own build, with your libsoxr in place of ours

What you need: Debian 12's emscripten 3.1.6 (package emscripten; em++ on PATH) and cmake.

1. Unpack libsoxr's source (in the site's source/ folder, Debian's source package):
     dpkg-source -x {dsc} libsoxr
   change it as you like, and build it for WebAssembly as the site's own was built:
     ./build-libsoxr.sh libsoxr libsoxr-build
   which runs
     emcmake cmake -S libsoxr -B libsoxr-build {options}
     cmake --build libsoxr-build
2. Link:
     ./relink.sh libsoxr-build/src/libsoxr.a out
   Unchanged, this writes out/gadgel.js and out/gadgel.wasm identical to the site's.
3. Put out/gadgel.js and out/gadgel.wasm in place of the site's; everything else stays.
"""


def expand(tokens, build_dir):
    """The command with its response files (@FILE) read in."""
    out = []
    for t in tokens:
        if t.startswith("@") and os.path.isfile(os.path.join(build_dir, t[1:])):
            with open(os.path.join(build_dir, t[1:])) as f:
                out.extend(expand(shlex.split(f.read()), build_dir))
        else:
            out.append(t)
    return out


def main():
    build_dir, link_file, soxr_source, out_dir = sys.argv[1:5]
    with open(link_file) as f:
        tokens = expand(shlex.split(f.read()), build_dir)
    files = {}   # name in the kit -> file of the build

    def local(path):
        full = path if os.path.isabs(path) else os.path.join(build_dir, path)
        if not os.path.isfile(full):
            return None
        name = os.path.basename(full)
        if name == "libsoxr.a":
            return '"$SOXR"'
        place = ("objects/" if name.endswith((".o", ".a")) else "link/") + name
        if files.setdefault(place, full) != full:
            sys.exit(f"relink-kit.py: two files named {name} in the link")
        return shlex.quote(place)

    command, soxr_seen, i = ["em++"], False, 1
    while i < len(tokens):
        t = tokens[i]
        if t == "-o":
            command += ["-o", '"$OUT/gadgel.js"']
            i += 2
            continue
        here = local(t)
        if here is None and "@" in t:
            head, _, tail = t.partition("@")
            inner = local(tail)
            here = shlex.quote(head + "@") + inner if inner else None
        soxr_seen = soxr_seen or here == '"$SOXR"'
        command.append(here if here is not None else shlex.quote(t))
        i += 1
    if not soxr_seen:
        sys.exit("relink-kit.py: libsoxr.a is not in the link command")

    script = ("#!/bin/sh\n"
              "# Links gadgel.js and gadgel.wasm from the files of this kit and the libsoxr given.\n"
              "#   ./relink.sh LIBSOXR.a [OUT_DIR]   (OUT_DIR defaults to out)\n"
              "set -eu\n"
              'SOXR=$(realpath "${1:?usage: relink.sh LIBSOXR.a [OUT_DIR]}")\n'
              'OUT=$(mkdir -p "${2:-out}" && realpath "${2:-out}")\n'
              'cd "$(dirname "$0")"\n'
              "# Debian's emcc runs its JavaScript tools on the packaged Node modules\n"
              'export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"\n'
              + " ".join(command) + "\n")
    dsc = sorted(n for n in os.listdir(soxr_source) if n.endswith(".dsc"))
    with open(os.path.join(soxr_source, "libsoxr-cmake-options")) as f:
        options = f.read().strip()
    readme = README.format(dsc=dsc[0] if dsc else "libsoxr_*.dsc", options=options)
    build_soxr = ("#!/bin/sh\n"
                  "# Builds libsoxr for WebAssembly as the site's own was built.\n"
                  "#   ./build-libsoxr.sh SOURCE_DIR BUILD_DIR   (then BUILD_DIR/src/libsoxr.a)\n"
                  "set -eu\n"
                  'export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"\n'
                  'emcmake cmake -S "${1:?usage: build-libsoxr.sh SOURCE_DIR BUILD_DIR}" -B "${2:?usage: '
                  'build-libsoxr.sh SOURCE_DIR BUILD_DIR}" ' + options + "\n"
                  'cmake --build "$2"\n')

    os.makedirs(out_dir, exist_ok=True)
    kit = os.path.join(out_dir, KIT + ".tar.gz")

    def add(tar, name, data=None, path=None, mode=0o644):
        info = tarfile.TarInfo(f"{KIT}/{name}")
        if path:
            with open(path, "rb") as f:
                data = f.read()
        info.size, info.mode, info.mtime = len(data), mode, 0
        tar.addfile(info, io.BytesIO(data))

    with open(kit + ".part", "wb") as raw:
        import gzip
        with gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as gz, tarfile.open(fileobj=gz, mode="w") as tar:
            add(tar, "README.txt", readme.encode())
            add(tar, "relink.sh", script.encode(), mode=0o755)
            add(tar, "build-libsoxr.sh", build_soxr.encode(), mode=0o755)
            for place in sorted(files):
                add(tar, place, path=files[place])
    os.replace(kit + ".part", kit)
    for n in os.listdir(soxr_source):
        if n.startswith("libsoxr_"):
            shutil.copyfile(os.path.join(soxr_source, n), os.path.join(out_dir, n))


if __name__ == "__main__":
    main()
