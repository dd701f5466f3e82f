#!/usr/bin/env python3
"""Puts the page's own files next to the built game and writes its service worker.

  finish-page.py PAGE_SOURCE_DIR OUTPUT_DIR

Copies index.html, app.js, the web app manifest and the icons from PAGE_SOURCE_DIR, then writes
OUTPUT_DIR/sw.js from PAGE_SOURCE_DIR/sw.js with the list of every file the page uses and a
version that is a hash of them all: any change to the build is a new service worker with a new
cache.
"""
import hashlib
import json
import os
import shutil
import sys

PAGE_FILES = ["index.html", "app.js", "manifest.webmanifest"]
BUILT = ["bramble-dash.js", "bramble-dash.wasm", "bramble-dash-content.json",
         "bramble-dash-core.data", "bramble-dash-level.data"]


def copy_if_changed(src, dst):
    with open(src, "rb") as fh:
        data = fh.read()
    if os.path.exists(dst):
        with open(dst, "rb") as fh:
            if fh.read() == data:
                return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    with open(dst + ".tmp", "wb") as fh:
        fh.write(data)
    os.replace(dst + ".tmp", dst)


def main():
    source, output = sys.argv[1:3]
    files = list(PAGE_FILES)
    for name in PAGE_FILES:
        copy_if_changed(os.path.join(source, name), os.path.join(output, name))
    for name in sorted(os.listdir(os.path.join(source, "icons"))):
        if name.endswith(".png"):
            copy_if_changed(os.path.join(source, "icons", name), os.path.join(output, "icons", name))
            files.append("icons/" + name)
    files += BUILT
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(output, name), "rb") as fh:
            digest.update(hashlib.sha256(fh.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(source, "sw.js"), encoding="utf-8") as fh:
        worker = fh.read()
    worker = worker.replace("'@VERSION@'", json.dumps(version)).replace("@FILES@", json.dumps(files))
    with open(os.path.join(output, "sw.js.tmp"), "w", encoding="utf-8") as fh:
        fh.write(worker)
    os.replace(os.path.join(output, "sw.js.tmp"), os.path.join(output, "sw.js"))
    print(f"finish-page: version {version}, {len(files)} files kept for offline play")


if __name__ == "__main__":
    main()
