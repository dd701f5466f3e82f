#!/usr/bin/env python3
"""The level tool on small sources: tiles and triggers it derives, jump arcs, refused sources."""
import importlib.machinery
import json
import math
import os
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "build-levels")
loader = importlib.machinery.SourceFileLoader("build_levels", TOOL)
bl = types.ModuleType("build_levels")
bl.__file__ = TOOL
loader.exec_module(bl)

GROUND = "#" * 8 + "..." + "#" * 19


def source(rows, header="stage: 2\nlevel: 1\ntimer: 20\nscore: 900\nlook: cave\n"):
    """A 30-column source: the given rows above four rows of ground with a gap at columns 8-10."""
    rows = [r.ljust(30, ".") for r in rows]
    rows = ["." * 30] * (8 - len(rows)) + rows + [GROUND] * 4
    f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    f.write(header + "---\n" + "\n".join(rows) + "\n")
    f.close()
    return f.name


FULL = ["", "..*....*....*", "", "...Y..B..R", ".oo.......w..........E"]


def build(rows=FULL, header=None):
    path = source(rows, header) if header else source(rows)
    try:
        return bl.build(*bl.read_source(path), path)
    finally:
        os.unlink(path)


def layer(m, name):
    return next(l for l in m["layers"] if l["name"] == name)


class BuildTest(unittest.TestCase):
    def test_ground_edges_and_the_look(self):
        m = build()
        data, w = layer(m, "Ground")["data"], m["width"]
        top, fill = data[8 * w:9 * w], data[9 * w:10 * w]
        base = 1  # the cave's tiles are numbered as the hills' ones, in their own tileset
        self.assertEqual(m["tilesets"], [{"firstgid": 1, "source": "cave.json"}])
        self.assertEqual(top[0:8], [base] * 7 + [base + 3])  # top, then the right edge at the gap
        self.assertEqual(top[8:11], [0, 0, 0])
        self.assertEqual(top[11], base + 2)  # left edge after the gap
        self.assertEqual((fill[7], fill[11], fill[5]), (base + 5, base + 4, base + 1))

    def test_a_gap_gets_a_fall_zone_and_the_finish_its_triggers(self):
        m = build()
        triggers = layer(m, "Triggers")["objects"]
        falls = [o for o in triggers if o["name"] == "screamSound"]
        self.assertEqual([(o["x"], o["width"]) for o in falls], [(750, 350)])
        strip = layer(m, "Finish")["objects"][0]
        self.assertEqual((strip["x"], strip["y"]), (21 * 100 + 25, 800))
        stop = next(o for o in triggers if o["name"] == "stopTrigger")
        self.assertEqual(stop["x"], strip["x"] - 625)
        names = [o["name"] for o in layer(m, "Pickups")["objects"]]
        self.assertEqual(names, ["Star 1", "Yellow Honey Pot", "Blue Honey Pot", "Star 2", "Red Honey Pot",
                                 "Star 3"])
        monster = layer(m, "Actors")["objects"][0]
        self.assertEqual((monster["type"], monster["y"]), ("MonsterWalk", 795))

    def test_coin_runs_and_arcs_are_coin_sets_in_map_order_and_named_by_the_map_script(self):
        m = build(header="stage: 1\nlevel: 5\ntimer: 20\nscore: 900\nboostSets: 2\narc: 6 5 held\n")
        sets = [l for l in m["layers"] if l["name"].startswith("Coin Set")]
        self.assertEqual([len(s["objects"]) for s in sets], [2, 5])
        props = {p["name"]: p["value"] for p in m["properties"]}
        self.assertEqual(props["MapScript.coinSet"], '["./Coin Set 1", "./Coin Set 2"]')
        self.assertEqual(props["MapScript.coinSetToConvertToBoost"], '["./Coin Set 2"]')

    def test_arcs_follow_the_jump(self):
        # Tap: the top is u^2/2g above take-off, reached at v u/g; held: u th higher.
        for held, rise in ((False, 0.0), (True, bl.JUMP_SPEED * bl.HOLD_TIME)):
            pts = bl.jump_points(10, 4, 99, held)
            top = max(pts, key=lambda p: p[1])
            self.assertAlmostEqual(top[1] - 4, rise + bl.JUMP_SPEED ** 2 / (2 * bl.GRAVITY), delta=0.01)
            t_top = (bl.HOLD_TIME if held else 0) + bl.JUMP_SPEED / bl.GRAVITY
            self.assertAlmostEqual(top[0] - 10, bl.RUN_SPEED * t_top, delta=0.1)
            self.assertAlmostEqual(pts[-1][1], 4, delta=0.25)  # back down at the end (one step of 1/100 before)
        self.assertAlmostEqual(bl.JUMP_SPEED ** 2 / (2 * bl.GRAVITY), 2.06, delta=0.01)

    def test_the_cave_look_draws_a_roof_pits_and_cave_scenery_from_the_cave_tileset(self):
        with open(os.path.join(HERE, "..", "..", "content", "maps", "cave.json"), encoding="utf-8") as f:
            images = {1 + t["id"]: os.path.basename(t["image"]) for t in json.load(f)["tiles"]}
        picture = lambda gid: images[gid][:-len(".png")]
        # A star in the second row at column 20 opens the roof over columns 19-21.
        rows = ["", "....................*", "", "..*....*", "", "", "...Y..B..R", ".oo.......w..........E"]
        for scenery in (None, "scenery: 5 cave_stalactite_0\nscenery: 14 cave_mushroom_0\n"):
            with self.subTest(scenery=scenery):
                header = "stage: 2\nlevel: 1\ntimer: 20\nscore: 900\nlook: cave\n"
                m = build(rows, header + (scenery or ""))
                w = m["width"]
                for name in ("Ceiling", "Pits"):
                    props = {p["name"]: p["value"] for p in layer(m, name)["properties"]}
                    self.assertEqual(props, {"collider": False, "sortingLayer": "Near", "sortingOrder": 6})
                roof = layer(m, "Ceiling")
                # Its first two rows are above the map, where a launch's wider view reaches.
                self.assertEqual(roof.get("offsety"), -200)
                stone, edge = roof["data"][:2 * w], roof["data"][2 * w:3 * w]
                self.assertTrue(all(g == 0 for g in roof["data"][3 * w:]))
                open_columns = [c for c in range(w) if edge[c] == 0]
                self.assertEqual(open_columns, [19, 20, 21])
                self.assertEqual({picture(edge[c]) for c in range(w) if c not in open_columns}, {"cave_ceiling"})
                self.assertEqual([c for c in range(w) if stone[c] == 0], open_columns)
                self.assertEqual(stone[:w], stone[w:])
                self.assertEqual({picture(g) for g in stone if g}, {"cave_ceilingFill"})
                # The gap (columns 8-10, ground from row 8) shows a pit on row 8, black below it.
                pits = layer(m, "Pits")["data"]
                for r in range(12):
                    cells = [picture(g) if g else None for g in pits[r * w:(r + 1) * w]]
                    want = "cave_pit" if r == 8 else "cave_pitFill" if r > 8 else None
                    self.assertEqual(cells[8:11], [want] * 3, f"row {r}")
                    self.assertEqual(cells[:8] + cells[11:], [None] * (w - 3), f"row {r}")
                ground = layer(m, "Ground")["data"]
                self.assertEqual(picture(ground[8 * w]), "cave_ground_top")
                self.assertEqual(picture(ground[8 * w + 7]), "cave_ground_edgeRight")
                pieces = [(picture(o["gid"]), o["x"], o["y"]) for o in layer(m, "Scenery")["objects"]]
                self.assertTrue(all(n.startswith("cave_") or n == "signArrow" for n, _, _ in pieces), pieces)
                self.assertEqual([o["name"] for o in layer(m, "Scenery")["objects"]], [n for n, _, _ in pieces])
                hanging = [(x, y) for n, x, y in pieces if n == "cave_stalactite_0"]
                standing = [(n, y) for n, _, y in pieces if n != "cave_stalactite_0"]
                self.assertTrue(hanging and standing, pieces)
                # A tile object stands on its bottom edge: a stalactite's top hangs inside the roof's
                # top row, 80 px wide and centred on its column; the others stand on the ground.
                for x, y in hanging:
                    self.assertTrue(0 < y - 160 < 100 and (x + 40) % 100 == 50, (x, y))
                self.assertTrue(all(y == 800 for _, y in standing), standing)
                if scenery:
                    self.assertEqual([(n, x) for n, x, _ in pieces], [("cave_stalactite_0", 510),
                                                                      ("cave_mushroom_0", 1400)])

    def test_a_hills_map_has_no_roof_or_pits(self):
        m = build(header="stage: 1\nlevel: 1\ntimer: 20\nscore: 900\n")
        self.assertEqual(m["tilesets"], [{"firstgid": 1, "source": "world.json"}])
        names = [l["name"] for l in m["layers"]]
        self.assertNotIn("Ceiling", names)
        self.assertNotIn("Pits", names)
        self.assertEqual(layer(m, "Ground")["data"][8 * m["width"]], 1)

    def test_sources_that_make_no_playable_level_are_refused(self):
        cases = {
            "two stars": ["", "..*....*", "", "...Y..B..R", "......E"],
            "no finish": ["", "..*....*....*", "", "...Y..B..R"],
            "two yellow pots": ["", "..*....*....*", "", "...Y..B..RY", "......E"],
            "unknown look": None,
            "hills scenery in the cave": "scenery: 3 tree_0",
            "cave scenery on the hills": "scenery: 3 cave_crystal_0",
        }
        for what, rows in cases.items():
            with self.subTest(what):
                with self.assertRaises(bl.SourceError):
                    if rows is None:
                        build(header="stage: 1\nlevel: 1\ntimer: 1\nscore: 1\nlook: moon\n")
                    elif isinstance(rows, str):
                        look = "cave" if "tree" in rows else "hills"
                        build(header=f"stage: 1\nlevel: 1\ntimer: 1\nscore: 1\nlook: {look}\n{rows}\n")
                    else:
                        build(rows)

    def test_the_scripted_run_times_each_take_off_by_the_run_speed(self):
        events = bl.scripted_input(["4", "11:held", "18:h5"])
        downs = [e["frame"] for e in events if e["event"] == "pointerDown"][3:]
        ups = [e["frame"] for e in events if e["event"] == "pointerUp"][3:]
        self.assertEqual(downs, [37, 37 + 60, 37 + 120])
        self.assertEqual([u - d for d, u in zip(downs, ups)], [1, 15, 5])


if __name__ == "__main__":
    unittest.main()
