#!/usr/bin/env python3
"""The progression model's rules: coin values and the map set-up's coin upgrades, the unlock
search, and the checks that make the tool fail."""

import importlib.machinery
import json
import os
import shutil
import sys
import tempfile
import types
import unittest

sys.dont_write_bytecode = True  # no cache folder beside the tool

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")


def load_tool():
    path = os.path.join(ROOT, "tools", "progression")
    loader = importlib.machinery.SourceFileLoader("progression", path)
    module = types.ModuleType("progression")
    module.__file__ = path
    loader.exec_module(module)
    return module


prog = load_tool()


def point(kind, name="coin"):
    return {"name": name, "type": kind, "point": True, "x": 0, "y": 0}


class CoinsOfAMap(unittest.TestCase):
    """A map of three coin sets of 10 coins, a reserved set of 10, one loose coin and a large
    coin, in a content folder whose templates carry the game's tags."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="progression-")
        os.makedirs(os.path.join(self.dir, "templates"))
        os.makedirs(os.path.join(self.dir, "maps"))
        for name in ("Coin", "LargeCoin", "coinX2", "Star"):
            shutil.copy(os.path.join(CONTENT, "templates", name + ".json"),
                        os.path.join(self.dir, "templates"))
        layers = [{"name": f"Set {i}", "type": "objectgroup",
                   "objects": [point("Coin") for _ in range(10)]} for i in range(1, 5)]
        layers.append({"name": "Pickups", "type": "objectgroup",
                       "objects": [point("Coin"), point("LargeCoin", "largeCoin")]})
        self.map = {"layers": layers, "properties": [
            {"name": "MapScript.coinSet", "type": "string",
             "value": json.dumps(["./Set 1", "./Set 2", "./Set 3", "./Set 4"])},
            {"name": "MapScript.coinSetToConvertToBoost", "type": "string",
             "value": json.dumps(["./Set 4"])}]}

    def tearDown(self):
        shutil.rmtree(self.dir)

    def level(self):
        path = os.path.join(self.dir, "maps", "stage1-level1.json")
        with open(path, "w") as f:
            json.dump(self.map, f)
        return prog.LevelMap(1, 1, path, prog.Tree(self.dir))

    def test_expected_coins_by_experience_level(self):
        m = self.level()
        self.assertEqual(m.coin_count, 41)  # the large coin carries no coins
        # From 12, one of the three unreserved sets is drawn (with repetition): each is
        # upgraded with odds 1/3. Double coins, then double or five-fold at even odds; from
        # 30 the reserved set is worth 15 a coin.
        cases = [(0, 41), (11, 41), (12, 3 * (20 / 3 + 20 / 3) + 10 + 1),
                 (14, 3 * (20 / 3 + 20 / 3) + 10 + 1), (15, 3 * (20 / 3 + 35 / 3) + 10 + 1),
                 (29, 3 * (20 / 3 + 35 / 3) + 10 + 1), (30, 3 * (20 / 3 + 35 / 3) + 150 + 1)]
        for level, expected in cases:
            with self.subTest(level=level):
                self.assertAlmostEqual(m.expected_coins(level), expected)

    def test_a_set_that_holds_something_else_is_reported(self):
        self.map["layers"][0]["objects"][0] = point("Star", "Star 1")
        m = self.level()
        self.assertEqual(len(m.warnings), 1)
        self.assertIn("Set 1", m.warnings[0])
        # Left alone the star is no coin; an upgrade turns it into one as well.
        self.assertAlmostEqual(m.expected_coins(0), 40)
        self.assertAlmostEqual(m.expected_coins(30),
                               (9 * 2 / 3 + 35 / 3) + 2 * (20 / 3 + 35 / 3) + 150 + 1)

    def test_a_coin_set_the_map_does_not_hold_is_reported(self):
        self.map["properties"][0]["value"] = json.dumps(["./Set 1", "./Set 9"])
        m = self.level()
        self.assertTrue(any("Set 9" in w for w in m.warnings))


class ChecksOnTheContent(unittest.TestCase):
    """The real content, changed in memory the way a careless edit would."""

    def setUp(self):
        self.c = prog.Content(CONTENT)

    def problems(self):
        return prog.content_problems(self.c)

    def simulated(self, **kw):
        return prog.simulate(self.c, 0.7, 1.0, kw.get("reach", 3), 6, 400)["problems"]

    def test_the_real_content_passes(self):
        self.assertEqual(self.problems(), [])
        self.assertEqual(self.simulated(), [])

    def test_a_top_level_below_thirty_is_reported(self):
        self.c.max_experience_level = 30
        self.assertTrue(any("top experience level is 29" in p for p in self.problems()))

    def test_a_shared_threshold_and_a_store_mismatch_are_reported(self):
        name, tag, thresholds = self.c.items[0]
        fox = dict(self.c.characters)["Fox"][0]
        self.c.items[0] = (name, tag, [thresholds[0], fox] + thresholds[2:])
        found = self.problems()
        self.assertTrue(any("share the threshold" in p for p in found), found)
        self.assertTrue(any("but the store requires" in p for p in found), found)

    def test_a_run_worth_more_than_a_bar_is_reported(self):
        self.c.max_percentage = 160
        self.assertTrue(any("raise the level twice" in p for p in self.problems()))
        self.assertTrue(any("in one run" in p for p in self.simulated()))

    def test_an_offer_out_of_reach_fails_the_check(self):
        self.c.character_prices["Honeybee"] = 100000
        found = self.simulated()
        self.assertTrue(any("Honeybee at 100000" in p for p in found), found)


class UnlockSearch(unittest.TestCase):
    def test_characters_come_before_items_and_an_item_stores_its_index(self):
        c = prog.Content(CONTENT)
        c.characters = [("Fox", [4])]
        c.items = [("Magnet", "Item", [0, 4, 9, 12])]
        p = prog.Player(c)
        self.assertEqual(p.unlock(4), ("character", "Fox", 0))
        self.assertNotIn("Magnet", p.family_key)
        self.assertEqual(p.unlock(9), ("item", "Magnet", 2))
        self.assertEqual(p.family_key["Magnet"], 2)
        self.assertIsNone(p.unlock(5))


if __name__ == "__main__":
    unittest.main()
