// Level maps from the Tiled editor become the same object descriptions scene files give.
#include <gtest/gtest.h>

#include "engine/content/tiled_map.h"
#include "engine/core/field_traits.h"
#include "tests/support/temp_folder.h"

#include <fstream>

namespace engine {
namespace {

// Runs map files through TiledMap::Convert and checks the JSON object tree that comes back in its
// description. Two tests share the small.json fixture; the others write a map to a temporary
// folder first, because Convert reads from a path. Child finds a node in the tree by its generated
// name, and ExpectNear compares the positions and sizes found there. Expected numbers are world
// units at 100 px to a unit with y up, while row numbers in object names count down from the top
// of the map. The last test covers input that must be refused with a ContentError.
const std::filesystem::path kMaps = std::filesystem::path(BRAMBLE_TEST_DIR) / "fixtures/content/maps";

// Compares a JSON array of numbers with the wanted ones, each within 1e-5. The ASSERT macros
// return from this helper only, so the calling test goes on after a mismatch.
void ExpectNear(const nlohmann::json& got, std::vector<double> want) {
    ASSERT_TRUE(got.is_array()) << got;
    // The sizes must agree before the loop, since reading a const JSON array past its end is
    // undefined.
    ASSERT_EQ(got.size(), want.size()) << got;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].get<double>(), want[i], 1e-5) << got;
}

// Looks through direct children only and returns the first of that name, or null. The pointer
// leads into obj, so the map must outlive it. obj must have a "children" entry, because operator[]
// on a const JSON object does not add a missing key.
const nlohmann::json* Child(const nlohmann::json& obj, const std::string& name) {
    for (auto& c : obj["children"])
        if (c.value("name", std::string()) == name) return &c;
    return nullptr;
}

// The fixture is three rows high, so row 2 in a name such as "ground 0-1,2" is the bottom row,
// with cell centres at y 0.5.
TEST(TiledMapTest, TileLayersBecomeChunksOfTilesAndOneSolidBoxPerRunOfTiles) {
    Assets::SetContentRoot(kMaps.parent_path());  // its art/sprites.json gives the coin a bottom pivot
    TiledMap map = TiledMap::Convert(kMaps / "small.json", "small");
    const auto& root = map.description;
    EXPECT_EQ(root["name"], "small");
    const nlohmann::json* ground = Child(root, "Ground");
    ASSERT_NE(ground, nullptr);
    // Two tiles at the bottom left, one flipped coin tile at the right: one chunk of 3 tiles
    // drawn by one renderer, then 2 boxes.
    ASSERT_EQ(ground->at("children").size(), 3u) << *ground;
    const nlohmann::json* chunkObject = Child(*ground, "tiles 0-2");
    ASSERT_NE(chunkObject, nullptr);
    // Comparing addresses works because Child returns a pointer to the element itself, not a copy.
    EXPECT_EQ(&ground->at("children")[0], chunkObject);  // the chunk comes before its rows' boxes
    ASSERT_EQ(chunkObject->at("components").size(), 1u);
    const nlohmann::json& chunk = chunkObject->at("components")[0];
    EXPECT_EQ(chunk["type"], "TileChunkRenderer");
    EXPECT_EQ(chunk["sortingLayerName"], "Platform_Layer");
    // Each picture is listed once, and the first number of a tile is an index into this list: 0
    // for ground_top, 1 for coin.
    EXPECT_EQ(chunk["sprites"], nlohmann::json::array({"ground_top", "coin"}));
    const nlohmann::json& tiles = chunk["tiles"];
    ASSERT_EQ(tiles.size(), 3u) << tiles;
    // [sprite, x, y (y up from the map's bottom), flips]: in the row's order.
    EXPECT_EQ(tiles[0][0], 0);
    ExpectNear(nlohmann::json::array({tiles[0][1], tiles[0][2]}), {0.5, 0.5});
    // The flips entry is left out when there is nothing to mirror, so a plain tile has three
    // entries and a mirrored one has four.
    EXPECT_EQ(tiles[0].size(), 3u);  // not mirrored
    ExpectNear(nlohmann::json::array({tiles[1][1], tiles[1][2]}), {1.5, 0.5});
    // A 60 px picture standing on the bottom of its cell, its pivot at its bottom centre, mirrored.
    EXPECT_EQ(tiles[2][0], 1);
    // The picture starts at the left of column 3, so its middle is 3 + 0.60 / 2 = 3.3. With a
    // bottom pivot, y is the cell's bottom, 0.
    ExpectNear(nlohmann::json::array({tiles[2][1], tiles[2][2]}), {3.3, 0.0});
    EXPECT_EQ(tiles[2][3], 1);
    // The name gives first column, last column and row. Column 2 is empty, so the coin in column 3
    // gets a box of its own.
    const nlohmann::json* run = Child(*ground, "ground 0-1,2");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->at("tag"), "platform");
    EXPECT_EQ(run->at("layer"), 13);
    // The middle of a box two cells wide and one high that starts at the map's bottom-left corner.
    ExpectNear(run->at("position"), {1.0, 0.5, 0});
    ExpectNear(run->at("components")[0]["size"], {2.0, 1.0});
    // The run carries its tiles' draw layer, with no picture of its own.
    EXPECT_EQ(run->at("components")[1]["type"], "SpriteRenderer");
    EXPECT_EQ(run->at("components")[1]["sortingLayerName"], "Platform_Layer");
    EXPECT_FALSE(run->at("components")[1].contains("sprite"));
    const nlohmann::json* shortRun = Child(*ground, "ground 3-3,2");
    ASSERT_NE(shortRun, nullptr);  // as tall as its 60 px picture, on the cell's bottom
    // Only the height follows the picture; the width stays a full cell. That is why the centre is
    // at x 3.5 here, while the drawn coin is at 3.3.
    ExpectNear(shortRun->at("components")[0]["size"], {1.0, 0.6});
    ExpectNear(shortRun->at("position"), {3.5, 0.3, 0});

    // The plain form: one object per tile, each a SpriteRenderer, with the same boxes.
    TiledMap plain = TiledMap::Convert(kMaps / "small.json", "small", TiledMap::Layout::PerTile);
    const nlohmann::json* plainGround = Child(plain.description, "Ground");
    ASSERT_NE(plainGround, nullptr);
    const nlohmann::json* tile = Child(*plainGround, "ground_top 0,2");
    ASSERT_NE(tile, nullptr);
    ExpectNear(tile->at("position"), {0.5, 0.5, 0});
    EXPECT_EQ(tile->at("components")[0]["sortingLayerName"], "Platform_Layer");
    const nlohmann::json* flipped = Child(*plainGround, "coin 3,2");
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->at("components")[0]["flipX"], true);
    ExpectNear(flipped->at("position"), {3.3, 0.0, 0});
    ASSERT_NE(Child(*plainGround, "ground 0-1,2"), nullptr);
    // Compares the whole JSON values, not the pointers, so a change to the boxes in one layout
    // alone fails here.
    EXPECT_EQ(*Child(*plainGround, "ground 0-1,2"), *run);
    EXPECT_EQ(*Child(*plainGround, "ground 3-3,2"), *shortRun);
}

TEST(TiledMapTest, ALayerTallerThanAChunkIsSplitIntoBandsOfRowsEachWithItsOwnBoxes) {
    TempFolder temp("bramble-tiled");
    // Three rows more than one band holds, so the second band is only partly filled.
    const int rows = TiledMap::kChunkRows + 3;
    // One tile at the left of every row, a run of two in the last row.
    nlohmann::json data = nlohmann::json::array();
    // Tile data runs row by row from the top: 1,0,0 for each row but the last, which is 1,1,0.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c) data.push_back(c == 0 || (r == rows - 1 && c == 1) ? 1 : 0);
    // The doubled braces matter: nlohmann reads a list of string-first pairs as an object, and one
    // more pair of braces around it makes an array of one object.
    nlohmann::json map = {
        {"width", 3}, {"height", rows}, {"tilewidth", 100}, {"tileheight", 100},
        {"tilesets", {{{"firstgid", 1}, {"tiles", {{{"id", 0}, {"image", "ground_top.png"}}}}}}},
        {"layers",
         {{{"type", "tilelayer"}, {"name", "Tall"}, {"width", 3}, {"height", rows}, {"data", data}}}}};
    auto file = temp.folder / "tall.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // Convert opens the file.
    std::ofstream(file) << map.dump();
    TiledMap converted = TiledMap::Convert(file, "tall");
    const nlohmann::json* tall = Child(converted.description, "Tall");
    ASSERT_NE(tall, nullptr);
    std::vector<std::string> names;
    for (auto& c : tall->at("children")) names.push_back(c["name"]);
    // The wanted order is a band's chunk, then the boxes of its rows from the top down, then the
    // next band.
    std::vector<std::string> want = {"tiles 0-" + std::to_string(TiledMap::kChunkRows - 1)};
    for (int r = 0; r < TiledMap::kChunkRows; ++r) want.push_back("ground 0-0," + std::to_string(r));
    want.push_back("tiles " + std::to_string(TiledMap::kChunkRows) + "-" + std::to_string(rows - 1));
    // Stops one row early because the last row's run covers two columns and is named 0-1.
    for (int r = TiledMap::kChunkRows; r < rows - 1; ++r) want.push_back("ground 0-0," + std::to_string(r));
    want.push_back("ground 0-1," + std::to_string(rows - 1));
    EXPECT_EQ(names, want);
    // The second band's first tile is the top-left one of row kChunkRows (y up from the bottom).
    const nlohmann::json* band = Child(*tall, want[static_cast<size_t>(TiledMap::kChunkRows) + 1]);
    ASSERT_NE(band, nullptr);
    const auto& second = band->at("components")[0];
    // Three rows remain for this band: 1 + 1 + 2 tiles.
    EXPECT_EQ(second["tiles"].size(), 4u);
    // Works out to 3 - 0.5 = 2.5, the centre of the third row from the bottom.
    EXPECT_NEAR(second["tiles"][0][2].get<double>(), rows - TiledMap::kChunkRows - 0.5, 1e-5);
}

TEST(TiledMapTest, ObjectsWithATypeOrClassAreTemplateCopiesWithTheirProperties) {
    TiledMap map = TiledMap::Convert(kMaps / "small.json", "small");
    const nlohmann::json* pickups = Child(map.description, "Pickups");
    ASSERT_NE(pickups, nullptr);
    // The objects are taken by index here, so their order in the fixture's layer matters.
    const auto& magnet = pickups->at("children")[0];
    EXPECT_EQ(magnet["template"], "Magnet");  // Tiled 1.8 writes "type"
    EXPECT_EQ(magnet["name"], "magnet1");     // the object's name is kept: it is the item level
    ExpectNear(magnet["position"], {1.5, 2.5, 0});
    const auto& coin = pickups->at("children")[1];
    EXPECT_EQ(coin["template"], "Coin");  // newer versions write "class"
    // A tile object stands on its bottom-left corner: centre = (200 + 30, 100 - 30) px.
    ExpectNear(coin["position"], {2.3, 2.3, 0});
    EXPECT_EQ(coin["set"]["Probe"]["speed"], 2.5);
    EXPECT_EQ(coin["set"]["Probe"]["values"], nlohmann::json::array({1, 2}));
    const auto& border = pickups->at("children")[2];
    EXPECT_EQ(border["tag"], "border");
    EXPECT_EQ(border["components"][0]["type"], "BoxCollider2D");
    EXPECT_EQ(border["components"][0]["isTrigger"], true);
    ExpectNear(border["components"][0]["size"], {0.2, 3.0});
}

TEST(TiledMapTest, TheMapsOwnPropertiesSetItsHolderAndLayersCanBeOneWay) {
    TempFolder temp("bramble-tiled");
    auto file = temp.folder / "oneway.json";
    std::ofstream(file) << R"({"width":2,"height":1,"tilewidth":100,"tileheight":100,
        "tilesets":[{"firstgid":1,"tiles":[{"id":0,"image":"ground_top.png","imagewidth":100,"imageheight":100}]}],
        "properties":[{"name":"MapScript.coinSet","type":"string","value":"[\"./Coins\"]"},
                      {"name":"pixelsPerUnit","type":"float","value":100}],
        "layers":[{"type":"tilelayer","name":"Shelf","width":2,"height":1,"data":[1,1],
                   "properties":[{"name":"oneWay","type":"bool","value":true}]}]})";
    TiledMap map = TiledMap::Convert(file, "oneway");
    // The property name is split at its dot into component and field, and the string value arrives
    // as a parsed JSON array, not as text.
    EXPECT_EQ(map.description["set"]["MapScript"]["coinSet"], nlohmann::json::array({"./Coins"}));
    const nlohmann::json* shelf = Child(map.description, "Shelf");
    ASSERT_NE(shelf, nullptr);
    const nlohmann::json* box = Child(*shelf, "ground 0-1,0");
    ASSERT_NE(box, nullptr);
    // The property is set on the layer, yet it has to reach the collider of the run made from its
    // tiles.
    EXPECT_EQ(box->at("components")[0]["oneWay"], true);
}

TEST(TiledMapTest, MistakesNameTheMapAndThePlace) {
    TempFolder temp("bramble-tiled");
    const std::filesystem::path& dir = temp.folder;
    // One broken map and a piece of text its error message must contain.
    struct Case {
        const char* map;
        const char* mustSay;
    };
    // Each map has a single mistake, so the message can be tied to it. In the second, a layer 2
    // wide and 1 high needs two cells but gives one.
    const Case cases[] = {
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"layers":[{"type":"tilelayer","name":"G","width":1,"height":1,"data":[5]}]})",
         "G: tile number 5 is in no tileset"},
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"layers":[{"type":"tilelayer","name":"G","width":2,"height":1,"data":[0]}]})",
         "G: tile data has 1 cells"},
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"layers":[{"type":"objectgroup","name":"O","objects":[{"id":7,"name":"x","x":0,"y":0,"properties":[{"name":"colour","type":"string","value":"red"}]}]}]})",
         "O/x (id 7): unknown property \"colour\""},
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"orientation":"isometric","layers":[]})",
         "only orthogonal maps"},
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"layers":[{"type":"wobble","name":"W"}]})",
         "W: unknown layer type \"wobble\""},
        {R"({"width":1,"height":1,"tilewidth":100,"tileheight":100,"layers":[],"properties":[{"name":"speed","type":"float","value":2}]})",
         "unknown map property \"speed\""},
    };
    for (const Case& c : cases) {
        auto file = dir / "bad.json";
        // Opening the file for writing empties it, so nothing of the previous case is left in the
        // shared bad.json.
        std::ofstream(file) << c.map;
        try {
            TiledMap::Convert(file, "bad");
            // Reached only when Convert accepts the map. The failure is recorded without ending
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.mustSay;
        } catch (const ContentError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.mustSay), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace engine
