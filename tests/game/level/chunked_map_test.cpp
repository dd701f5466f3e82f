// The game's level maps drawn by chunks of tiles meet a body, tell lanes and draw exactly as the
// same maps built with one object per tile.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/fx_system.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/register_render.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_chunk_renderer.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using engine::TiledMap;

const fs::path kContent = fs::path(BRAMBLE_SOURCE_DIR) / "content";

// What a body meets: the other object and its solid box, as it would tell them apart.
struct Contact {
    // name, tag and lane are copied strings, so a Contact stays valid after the world it was read
    // from is gone. The tests rely on this, because they compare two worlds that never exist
    // together.
    std::string name, tag, lane;
    int layer = 0;
    long minX = 0, minY = 0, maxX = 0, maxY = 0;  // millimetres
    // Stays 0 in the survey by SolidAreas, where nothing collides, and holds the contact count in
    // the runs by Drive.
    int points = 0;
    // Equality and order both go through this tuple, so they cannot disagree, which std::set
    // needs. A new field must be added here too, or differences in it go unnoticed.
    auto Key() const { return std::tie(name, tag, lane, layer, minX, minY, maxX, maxY, points); }
    bool operator==(const Contact& o) const { return Key() == o.Key(); }
    bool operator<(const Contact& o) const { return Key() < o.Key(); }
};

long Mm(float v) {
    // Rounding to whole millimetres hides float noise between the two layouts: 1.2501 and 1.2499
    // both become 1250.
    return std::lround(v * 1000);
}

// The draw layer the landing check reads off a collider's object.
std::string LaneOf(const engine::GameObject& o) {
    auto* r = o.GetComponent<engine::SpriteRenderer>();
    // An object without a sprite renderer gives "-", which would turn up as an extra lane in the
    // lane check at the end of the body test.
    return r ? r->sortingLayerName : "-";
}

Contact Describe(const engine::Collider2D& c, int points) {
    const engine::GameObject& o = c.gameObject();
    engine::Bounds2D b = c.bounds();
    return {o.name,      o.tag,         LaneOf(o),     o.layer, Mm(b.min.x),
            Mm(b.min.y), Mm(b.Max().x), Mm(b.Max().y), points};
}

// Records every solid contact its body begins.
class ContactLog : public engine::Component {
  public:
    std::vector<Contact> seen;
    float speed = 6;
    // Sets the sideways speed again at each physics step, so friction or a bump cannot stop the
    // run for good. The vertical speed is passed through unchanged, which leaves falling and
    // landing to the physics.
    void FixedUpdate() override {
        auto* body = gameObject().GetComponent<engine::Rigidbody2D>();
        body->SetVelocity({speed, body->Velocity().y});
    }
    // Contacts are appended as they begin, so the order of the list is part of what gets compared.
    // The other object is not filtered: touching another runner would be logged as well.
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        if (c.collider) seen.push_back(Describe(*c.collider, c.contactCount()));
    }
};

// One submitted picture, as the frame's draw list holds it.
struct Drawn {
    std::string sprite;
    long x = 0, y = 0, z = 0;
    int layer = 0, order = 0;
    bool flipX = false, flipY = false;
    // Every field takes part in the comparison, including z and the flips, which the printed form
    // below leaves out. Two entries that print alike can therefore still differ.
    auto Key() const { return std::tie(sprite, x, y, z, layer, order, flipX, flipY); }
    bool operator==(const Drawn& o) const { return Key() == o.Key(); }
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << d.sprite << " at " << d.x << "," << d.y << " layer " << d.layer << " order " << d.order;
}
std::ostream& operator<<(std::ostream& os, const Contact& c) {
    return os << c.name << " [" << c.tag << ", " << c.lane << ", " << c.layer << "] " << c.minX << ","
              << c.minY << " - " << c.maxX << "," << c.maxY << " (" << c.points << " points)";
}

class ChunkedMapTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Converts one map file twice, once in each layout, and has the loader check both. The fatal
    // assertions here keep the test body from running on a map that did not load.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine::ProjectSettings::Load(kContent / "project.json", error)) << error;
        engine::Assets::SetContentRoot(kContent);
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        fs::path file = kContent / "maps" / (std::string(GetParam()) + ".json");
        // No layout is named here, so this takes the converter's default. The first test confirms
        // that it really yields chunks.
        chunks = TileLayers(TiledMap::Convert(file, GetParam()).description);
        perTile = TileLayers(TiledMap::Convert(file, GetParam(), TiledMap::Layout::PerTile).description);
        ASSERT_NO_THROW(engine::ContentLoader::Check(chunks, file.string(), ""));
        ASSERT_NO_THROW(engine::ContentLoader::Check(perTile, file.string(), ""));
    }

    // The map's tile layers alone (its other layers do not depend on the layout).
    static nlohmann::json TileLayers(nlohmann::json map) {
        // The map comes in by value, so the caller's copy is not touched while its children are
        // replaced.
        nlohmann::json layers = nlohmann::json::array();
        for (auto& layer : map["children"]) {
            bool tiles = false;
            // A layer without children gets an empty array and is dropped. rfind with position 0
            // matches only at the start of the name, so "ground " must be its prefix.
            for (auto& child : layer.value("children", nlohmann::json::array()))
                if (child["name"].get<std::string>().rfind("ground ", 0) == 0) tiles = true;
            if (tiles) layers.push_back(layer);
        }
        map["children"] = layers;
        map.erase("set");
        return map;
    }

    // A fresh world holding `map`, its bottom-left corner at `origin`.
    struct World {
        // The engine owns what the three pointers below refer to, so they are valid only as long
        // as this World lives.
        engine::Engine engine;
        engine::Renderer* renderer = nullptr;
        engine::Camera* camera = nullptr;
        engine::GameObject* map = nullptr;
    };
    // The default origin is matched by the offsets -3 and -4.5 in SolidAreas. Change them
    // together, or the survey misses part of the map.
    std::unique_ptr<World> Build(const nlohmann::json& map, engine::Vec3 origin = {-3, -4.5f, 0}) {
        auto w = std::make_unique<World>();
        engine::AddPhysicsSystem(w->engine);
        engine::AddFxSystem(w->engine);
        w->renderer = &engine::AddRenderSystem(w->engine, {.headless = true});
        w->engine.SetSceneSource(std::make_shared<engine::ContentLoader>());
        engine::GameObject& cam = w->engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        w->camera = &cam.AddComponent<engine::Camera>();
        w->camera->SetAspect(1700.0f / 960.0f);
        w->camera->orthographicSize = 5;
        engine::Template t{GetParam(), {}, map};
        w->map = w->engine.Instantiate(t, origin);
        // One tick passes before any test looks at the world, so both layouts are measured from
        // the same point in their life.
        w->engine.Tick(1.0f / 60);
        return w;
    }

    // The pictures submitted for one frame with the camera at `x`, in drawing order, those the
    // drawing would skip as off the view left out.
    static std::vector<Drawn> DrawOrder(World& w, float x) {
        // The camera is moved first, since the view used for the cut below is read from it.
        w.camera->transform().SetPosition({x, 1, -10});
        engine::DrawList list;
        // The list lives on this function's stack, so the previous one has to be put back before
        // returning. Otherwise the active list would point at a dead object.
        engine::DrawList* before = engine::DrawList::Active();
        engine::DrawList::SetActive(&list);
        for (engine::SpriteRenderer* r : engine::SpriteRenderer::Enabled()) r->Submit();
        engine::DrawList::SetActive(before);
        list.Sort();
        engine::Rect view = w.camera->ViewBounds();
        std::vector<Drawn> out;
        for (const auto& it : list.world.items) {
            if (!it.sprite) continue;
            engine::Vec2 size = it.sprite->WorldSize();
            // Width plus height is never less than the diagonal, so this bound holds however the
            // sprite is turned about a pivot inside it. A 1 x 1 tile at scale 1 reaches 2 units.
            // The absolute values keep a negative scale from shrinking the bound.
            float reach = size.x * std::fabs(it.scale.x) + size.y * std::fabs(it.scale.y);
            // Both layouts pass through the same cut, so tiles that only one of them submits
            // beyond the view do not count as a difference. A picture that just touches the edge
            // is kept.
            if (it.pos.x + reach < view.x || it.pos.x - reach > view.x + view.w ||
                it.pos.y + reach < view.y || it.pos.y - reach > view.y + view.h)
                continue;
            out.push_back({it.sprite->name, Mm(it.pos.x), Mm(it.pos.y), Mm(it.pos.z), it.layer, it.order,
                           it.flipX, it.flipY});
        }
        return out;
    }

    // Every solid area a point of the level touches, with what the landing check reads off it.
    static std::set<Contact> SolidAreas(float width, float height) {
        std::set<Contact> out;
        // The circles leave no gaps: the middle of a 0.25 grid cell is about 0.177 from its
        // corners, less than the radius of 0.2. An area hit by many circles is kept once by the
        // set. The query takes no world, so the one to survey must be the one alive.
        for (float x = -3; x < width - 3; x += 0.25f)
            for (float y = -4.5f; y < height - 4.5f; y += 0.25f)
                for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll({x, y}, 0.2f))
                    out.insert(Describe(*c, 0));
        return out;
    }

    // Bodies dropped every 12 units along the level, each running right for 3 s: the contacts
    // each begins, in order.
    static std::vector<std::vector<Contact>> Drive(World& w, float width) {
        std::vector<ContactLog*> logs;
        // With a width of 30 the bodies start at -2, 10 and 22. At 6 units/s a free run covers 18
        // units in 3 s, so it passes the next start and the stretches overlap.
        for (float x = -2; x < width - 3; x += 12) {
            engine::GameObject& o = w.engine.CreateObject("runner");
            o.transform().SetPosition({x, 4, 0});
            auto& body = o.AddComponent<engine::Rigidbody2D>();
            // Keeps the box upright, so that it slides along the ground instead of tumbling over
            // tile edges.
            body.freezeRotation = true;
            o.AddComponent<engine::BoxCollider2D>().size = {0.6f, 0.6f};
            logs.push_back(&o.AddComponent<ContactLog>());
        }
        for (int i = 0; i < 180; ++i) w.engine.Tick(1.0f / 60);
        std::vector<std::vector<Contact>> out;
        // The logs belong to the runners in the world, so their lists are copied out before the
        // caller drops it.
        for (auto* log : logs) out.push_back(log->seen);
        return out;
    }

    static std::pair<float, float> MapSize(const char* name) {
        nlohmann::json m;
        std::string error;
        engine::ReadJsonFile(kContent / "maps" / (std::string(name) + ".json"), m, error);
        // Tiles times pixels per tile, at 100 pixels to a unit: 50 tiles of 128 pixels make 64
        // units.
        return {m["width"].get<float>() * m["tilewidth"].get<float>() / 100,
                m["height"].get<float>() * m["tileheight"].get<float>() / 100};
    }

    nlohmann::json chunks, perTile;
};

TEST_P(ChunkedMapTest, FewObjectsDrawTheSameTilesInTheSameOrder) {
    auto [width, height] = MapSize(GetParam());
    std::vector<std::vector<Drawn>> plain, chunked;
    size_t plainObjects = 0, chunkObjects = 0;
    {
        // Each world is confined to its own block, so the first is destroyed before the second is
        // built. Only plain values are carried out.
        auto w = Build(perTile);
        plainObjects = w->engine.ActiveScene().ObjectCount();
        for (float x = 0; x < width; x += 7) plain.push_back(DrawOrder(*w, x));
    }
    {
        auto w = Build(chunks);
        chunkObjects = w->engine.ActiveScene().ObjectCount();
        // Without this, a converter that fell back to one object per tile would be compared with
        // itself and pass the picture check.
        EXPECT_FALSE(w->map->GetComponentsInChildren<engine::TileChunkRenderer>().empty());
        for (float x = 0; x < width; x += 7) chunked.push_back(DrawOrder(*w, x));
    }
    // The chunked scene must hold less than a tenth of the objects: against 5000, 499 passes and
    // 500 does not. The counts include the camera.
    EXPECT_LT(chunkObjects * 10, plainObjects);  // the tiles were most of the objects
    ASSERT_EQ(plain.size(), chunked.size());
    size_t tilesSeen = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(chunked[i], plain[i]) << "camera at x " << 7 * i;
        tilesSeen += plain[i].size();
    }
    // Two empty lists are equal too, so the views must hold more than ten pictures on average.
    EXPECT_GT(tilesSeen, plain.size() * 10);  // the views did show the ground
}

TEST_P(ChunkedMapTest, TheDrawnFramesArePixelForPixelTheSame) {
    const float width = MapSize(GetParam()).first;
    auto frames = [&](const nlohmann::json& map) {
        auto w = Build(map);
        std::vector<std::vector<Uint8>> out;
        // Near the start, the middle and the end. The map begins at -3 and so ends at width - 3,
        // which puts the last view 5 units short of its right edge.
        for (float x : {4.0f, width / 2, width - 8}) {
            w->camera->transform().SetPosition({x, 0.5f, -10});
            // The request has to come before the tick that draws the frame, and the picture is
            // read after it.
            w->renderer->RequestCapture();
            w->engine.Tick(1.0f / 60);
            const SDL_Surface* s = w->renderer->LastFrame();
            if (!s) return out;
            const auto* p = static_cast<const Uint8*>(s->pixels);
            // Copies the bytes, because the surface is the renderer's and the world goes away when
            // the lambda returns. Rows are pitch bytes long, which may be more than the visible
            // pixels need.
            out.emplace_back(p, p + s->pitch * s->h);
        }
        return out;
    };
    auto plain = frames(perTile), chunked = frames(chunks);
    // A failed capture ends the lambda early with fewer frames, so two runs that captured nothing
    // fail here instead of comparing as equal.
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(chunked.size(), 3u);
    for (size_t i = 0; i < plain.size(); ++i) {
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing the raw bytes of
        // both frames.
        EXPECT_TRUE(chunked[i] == plain[i]) << "frame " << i << " differs";
        // Not an empty view: the ground's brown is in the picture.
        EXPECT_NE(std::adjacent_find(plain[i].begin(), plain[i].end(), std::not_equal_to<>()),
                  plain[i].end());
    }
}

TEST_P(ChunkedMapTest, ABodyMeetsTheSameSolidAreasAndLanesAlongTheLevel) {
    auto [width, height] = MapSize(GetParam());
    std::set<Contact> plainAreas, chunkAreas;
    std::vector<std::vector<Contact>> plainRuns, chunkRuns;
    {
        auto w = Build(perTile);
        // The survey comes before the drive. Afterwards the runners' own boxes would be in the
        // world and in the set.
        plainAreas = SolidAreas(width, height);
        plainRuns = Drive(*w, width);
    }
    {
        auto w = Build(chunks);
        chunkAreas = SolidAreas(width, height);
        chunkRuns = Drive(*w, width);
    }
    EXPECT_EQ(chunkAreas, plainAreas);
    // Both lanes are there, each telling its draw layer.
    std::set<std::string> lanes;
    for (const Contact& c : plainAreas) lanes.insert(c.lane);
    // The exact set also rules out "-", so each solid area found belongs to an object that has a
    // sprite renderer.
    EXPECT_EQ(lanes, (std::set<std::string>{"Platform_Layer", "Platform_Layer1"}));
    ASSERT_EQ(chunkRuns.size(), plainRuns.size());
    size_t met = 0;
    for (size_t i = 0; i < plainRuns.size(); ++i) {
        EXPECT_EQ(chunkRuns[i], plainRuns[i]) << "body " << i;
        met += plainRuns[i].size();
    }
    // The division is whole: with 5 bodies there must be at least 3 contacts in total. This keeps
    // empty logs from passing as equal.
    EXPECT_GT(met, plainRuns.size() / 2);  // most bodies landed on something
}

// Each name serves as both the file name and the map name, and runs all three tests. A new level
// is covered by adding its name here.
INSTANTIATE_TEST_SUITE_P(LevelMaps, ChunkedMapTest,
                         ::testing::Values("stage1-level1", "stage1-level2", "stage1-level3",
                                           "stage1-level4"));

}  // namespace
}  // namespace game::testing
