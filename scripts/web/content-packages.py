#!/usr/bin/env python3
"""Packs the game's content for the browser build into two downloads.

  content-packages.py CONTENT_DIR OUTPUT_DIR WORK_DIR

- bramble-dash-core.data: what the menus need (the main menu, the stage and level selections, the
  loading screen, the store panel and the adverts they show), loaded before the game starts;
- bramble-dash-level.data: the rest (the level scene, its maps, the stages' art, music and
  sounds), loaded in the background while the player is in the menus;
- bramble-dash-content.json: where each file lies in its package, and each package's size.

What the menus need is found by following names: every text in a scene, template, map or
animation file that names a picture, a sound, a piece of music, a font, a template, a map or an
animation takes that file along (a few more than needed do no harm; one too few would stop the
menus, and tools/web-test/run.mjs plays them with the second package held back).

Pictures are made smaller: every PNG losslessly (optipng), and the painted backdrops, which
have no sharp edges, with a palette of their own colours (pngquant) when that keeps them at a
quality of 90 or more (else they stay lossless). Results are kept in WORK_DIR by the source's
hash. Without those tools the pictures go as they are.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

MENU_SCENES = ["1. Main Menu Scene", "2. Main Selection Scene",
               "3. Vizar Ezev Level Scene Selection Scene", "LoadingScene"]
# Painted backdrops: soft gradients and shapes, no text or outlines to keep sharp.
PAINTED = {"bg_sky", "bg_hills_far", "bg_hills_near", "bg2_sky", "bg2_hills_far", "bg2_hills_near",
           "cave_bg_back", "cave_bg_far", "cave_bg_near",
           "bg_sky_noon", "bg_sky_dawn", "bg_sky_winter", "bg_sky_night", "bg_hills_far_dawn",
           "bg_hills_far_winter", "bg_hills_near_spring", "bg_hills_near_winter"}
# The cave's lights for single levels (cave_bg_back_amber ...).
PAINTED |= {f"cave_bg_{layer}_{light}" for layer in ("back", "far", "near")
            for light in ("amber", "blue", "green", "violet")}
# Where a name of each kind is looked for, by folder and extension.
KINDS = [("art", ".png"), ("sounds", ".wav"), ("sounds", ".ogg"), ("music", ".ogg"),
         ("fonts", ".ttf"), ("templates", ".json"), ("maps", ".json"), ("anim", ".json")]
SKIP_SUFFIXES = (".svg", ".md")


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def every_file(content):
    out = []
    for folder, dirs, files in os.walk(content):
        rel = os.path.relpath(folder, content)
        dirs[:] = sorted(d for d in dirs if not (rel == "maps" and d == "src"))  # level sources
        for name in sorted(files):
            if name.endswith(SKIP_SUFFIXES):
                continue
            out.append(os.path.normpath(os.path.join(rel, name)))
    return out


def menu_files(content, files):
    have = set(files)
    need = {"project.json", "scenes.json", "art/sprites.json"}
    need |= {f for f in files if f.startswith("fonts/")}  # fonts and their licences
    todo = ["project.json"] + [f"scenes/{s}.json" for s in MENU_SCENES]
    while todo:
        f = todo.pop()
        if f not in have:
            continue
        need.add(f)
        if not f.endswith(".json"):
            continue
        with open(os.path.join(content, f), encoding="utf-8") as fh:
            data = json.load(fh)
        for s in set(strings(data)):
            found = []
            if "/" in s or s.endswith(".json"):
                found.append(os.path.normpath(os.path.join(os.path.dirname(f), s)))
            found += [f"{folder}/{s}{ext}" for folder, ext in KINDS]
            for g in found:
                if g in have and g not in need:
                    need.add(g)
                    if g.endswith(".json"):
                        todo.append(g)
    return need


def tool(name):
    return shutil.which(name) is not None


def smaller_png(src, work):
    """The smallest form of the PNG `src` that keeps its look; a path to read it from."""
    with open(src, "rb") as fh:
        digest = hashlib.sha1(fh.read()).hexdigest()
    stem = os.path.splitext(os.path.basename(src))[0]
    lossy = stem in PAINTED
    out = os.path.join(work, f"{digest}-{'q' if lossy else 'o'}.png")
    if os.path.exists(out):
        return out
    tmp = out + ".tmp"
    candidate = src
    if lossy and tool("pngquant"):
        # Exit code 99: the quality asked for cannot be had; the picture stays lossless.
        r = subprocess.run(["pngquant", "--quality=90-100", "--speed", "3", "--strip", "--force",
                            "--output", tmp, src], capture_output=True)
        if r.returncode == 0:
            candidate = tmp
    if tool("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", tmp + "2", candidate],
                       check=True, capture_output=True)
        candidate = tmp + "2"
    if os.path.getsize(candidate) >= os.path.getsize(src):
        candidate = src  # nothing gained: the original
    shutil.copyfile(candidate, out + ".new")
    os.replace(out + ".new", out)
    for t in (tmp, tmp + "2"):
        if os.path.exists(t):
            os.remove(t)
    return out


def main():
    content, output, work = sys.argv[1:4]
    os.makedirs(output, exist_ok=True)
    os.makedirs(work, exist_ok=True)
    files = every_file(content)
    core = menu_files(content, files)
    packages = {"core": [f for f in files if f in core], "level": [f for f in files if f not in core]}

    pngs = [f for f in files if f.endswith(".png")]
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        sources = dict(zip(pngs, pool.map(lambda f: smaller_png(os.path.join(content, f), work), pngs)))

    index = {"packages": {}}
    for name, members in packages.items():
        data_name = f"bramble-dash-{name}.data"
        entries, start = [], 0
        tmp = os.path.join(output, data_name + ".tmp")
        with open(tmp, "wb") as out:
            for f in members:
                with open(sources.get(f, os.path.join(content, f)), "rb") as fh:
                    blob = fh.read()
                out.write(blob)
                entries.append({"path": "/content/" + f, "start": start, "end": start + len(blob)})
                start += len(blob)
        os.replace(tmp, os.path.join(output, data_name))
        index["packages"][name] = {"file": data_name, "size": start, "files": entries}
    with open(os.path.join(output, "bramble-dash-content.json"), "w", encoding="utf-8") as fh:
        json.dump(index, fh, separators=(",", ":"))
    for name, p in index["packages"].items():
        print(f"content-packages: {name}: {len(p['files'])} files, {p['size']} bytes")


if __name__ == "__main__":
    main()
