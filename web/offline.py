#!/usr/bin/env python3
"""Writes the site's service worker (sw.js) from web/sw.js with the exact files of this build.

    offline.py SITE TEMPLATE

Every file the app needs to start and play is listed with its SHA-256 and its group: "core" (the page, the
program, the manifest, the icons) is kept on every device; "d1" and "d2" (the data package of each art density)
only where that density is used; "lines-LANG" (the robot's spoken lines in one other language, every
gadgel-lines-LANG package of the site) only where the app has spoken that language. The version is the first 16 hex digits of the SHA-256 of that list, so any
changed byte in any of these files makes a new worker, and the same files always make the same one.
The licences and the source kit are left to the network (grown-ups' pages, not needed to play).
"""
import glob
import hashlib
import json
import os
import sys

CORE = ["index.html", "gadgel.js", "gadgel.wasm", "gadgel-audio-worklet.js", "manifest.webmanifest", "icon-192.png", "icon-512.png",
        "icon-maskable-512.png", "apple-touch-icon.png", "favicon.ico"]
DENSITIES = {"d1": ["gadgel-d1.js", "gadgel-d1.data"], "d2": ["gadgel-d2.js", "gadgel-d2.data"]}


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: offline.py SITE TEMPLATE")
    site, template = sys.argv[1], sys.argv[2]
    files = []
    lines = {}
    for js in sorted(glob.glob(os.path.join(site, "gadgel-lines-*.js"))):
        name = os.path.basename(js)[:-3]
        lines[name[len("gadgel-"):]] = [name + ".js", name + ".data"]
    for group, names in [("core", CORE)] + sorted(DENSITIES.items()) + sorted(lines.items()):
        for name in names:
            path = os.path.join(site, name)
            if not os.path.isfile(path):
                sys.exit(f"offline.py: {path} is missing; the offline copy must hold every file of the build")
            files.append({"url": name, "sha256": digest(path), "group": group, "bytes": os.path.getsize(path)})
    listing = "".join(f"{f['url']} {f['sha256']}\n" for f in files)
    version = hashlib.sha256(listing.encode("utf-8")).hexdigest()[:16]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if "'@VERSION@'" not in text or "/*@FILES@*/[]" not in text:
        sys.exit(f"offline.py: {template} has no place for the version or the file list")
    text = text.replace("'@VERSION@'", json.dumps(version)).replace(
        "/*@FILES@*/[]", json.dumps(files, indent=1))
    out = os.path.join(site, "sw.js")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)
    print(f"offline copy: version {version}, {len(files)} files")


if __name__ == "__main__":
    main()
