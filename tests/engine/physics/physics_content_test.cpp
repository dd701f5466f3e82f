// Physics values as content gives them: project settings, layer masks and component fields.
#include <gtest/gtest.h>

#include "engine/content/content_loader.h"
#include "engine/core/registry.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {

using nlohmann::json;

// Where a value sits, as the content loader would say it.
class FieldContext : public LoadContext {
  public:
    // The field name ends the text, which lets a test look for it in the error message.
    std::string Where(std::string_view field) const override {
        return "level.json: Character, " + std::string(field);
    }
    GameObject* ResolveObject(const std::string&) const override { return nullptr; }
    // Runs the fix at once, since no later loading stage exists here to collect it.
    void Defer(std::function<void()> fix) override { fix(); }
};

// Project settings with the lane layers named, restored after each test.
class PhysicsContent : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ProjectSettings::Current();
        // Water and Lava are left out on purpose of this table: the tests use them as unknown
        // names.
        ProjectSettings::Current().layers = {{"Lane1", 13}, {"Lane2", 14}, {"Air", 16}};
    }
    void TearDown() override { ProjectSettings::Current() = saved_; }

  private:
    ProjectSettings saved_;
};

TEST_F(PhysicsContent, SettingsReadGravityAndIgnoredPairsByNumberOrName) {
    PhysicsSettings s;
    std::string error;
    // Numbers and names mix freely within a pair: [13, "Lane2"] is 13 with 14, and ["Air", 13] is
    // 16 with 13. The pair [5, 5] makes a layer ignore itself.
    ASSERT_TRUE(PhysicsSettings::FromJson(
        json::parse(R"({"gravity": [0, -20], "ignore": [[13, "Lane2"], ["Air", 13], [5, 5]]})"), s, error))
        << error;
    EXPECT_EQ(s.gravity, Vec2(0, -20));
    EXPECT_FALSE(s.LayersCollide(13, 14));
    // An ignored pair holds in both orders, though the content lists it once.
    EXPECT_FALSE(s.LayersCollide(14, 13));
    EXPECT_FALSE(s.LayersCollide(13, 16));
    EXPECT_FALSE(s.LayersCollide(5, 5));
    // Layers 16 and 14 each appear in an ignored pair, but not together, so they still meet.
    EXPECT_TRUE(s.LayersCollide(16, 14));
    EXPECT_TRUE(s.LayersCollide(14, 14));
    EXPECT_TRUE(s.LayersCollide(31, 0));

    // A null value stands for an absent section. It succeeds and resets s, which still holds the
    // earlier gravity and pairs, to the defaults.
    ASSERT_TRUE(PhysicsSettings::FromJson(json(), s, error));
    EXPECT_EQ(s.gravity, Vec2(0, -9.81f));
    EXPECT_TRUE(s.LayersCollide(13, 14));
}

TEST_F(PhysicsContent, MalformedSettingsNameThePlace) {
    struct Case {
        const char* section;
        const char* place;
    };
    // Indices count from zero: ignore[1] is the second pair, and ignore[0][1] the second member of
    // the first. Layer 32 is one past the last, 31. A misspelt key is an error too, so a typing
    // slip cannot silently leave the default in force.
    const Case cases[] = {
        {R"({"gravity": [0]})", "physics.gravity: expected [x, y]"},
        {R"({"ignore": [[13, 14], [13]]})", "physics.ignore[1]: expected a pair"},
        {R"({"ignore": [[13, "Water"]]})", "physics.ignore[0][1]: expected a layer number"},
        {R"({"ignore": [[32, 1]]})", "physics.ignore[0][0]"},
        {R"({"gravty": [0, -9]})", "physics: expected only the keys"},
    };
    for (const Case& c : cases) {
        PhysicsSettings s;
        std::string error;
        EXPECT_FALSE(PhysicsSettings::FromJson(json::parse(c.section), s, error)) << c.section;
        // Searches for a part of the message, so the wording after the place may change freely.
        EXPECT_NE(error.find(std::string("project.json: ") + c.place), std::string::npos) << error;
    }
}

TEST_F(PhysicsContent, TheAppsSystemTakesGravityFromProjectSettingsAndStopsOnABadSection) {
    // raw holds the whole project document, so the section sits under its physics key.
    ProjectSettings::Current().raw = json::parse(R"({"physics": {"gravity": [0, -4]}})");
    {
        // The block ends this engine's life before the second one is created.
        Engine engine;
        EXPECT_EQ(AddPhysicsSystem(engine).Gravity(), Vec2(0, -4));
        EXPECT_TRUE(engine.FatalError().empty());
    }
    ProjectSettings::Current().raw = json::parse(R"({"physics": {"ignore": [["Lava", 1]]}})");
    Engine engine;
    // A bad section still yields a system, with default gravity; the failure is reported through
    // the engine's fatal error.
    EXPECT_EQ(AddPhysicsSystem(engine).Gravity(), Vec2(0, -9.81f));
    EXPECT_NE(engine.FatalError().find("project.json: physics.ignore[0][0]"), std::string::npos)
        << engine.FatalError();
}

TEST_F(PhysicsContent, LayerMaskFieldTakesNumbersAndNames) {
    FieldContext ctx;
    LayerMask m;
    FieldTraits<LayerMask>::Read(json::parse(R"([13, "Lane2", "Air"])"), m, ctx, "WhatIsGround");
    EXPECT_EQ(m, LayerMask::Of({13, 14, 16}));
    EXPECT_TRUE(m.Contains(16));
    EXPECT_FALSE(m.Contains(15));

    // One case per rule: a number past 31, an unknown name, a bare number instead of a list, and a
    // fraction. 8192 is 1 << 13, so a mask that code may give as bits is refused from content.
    for (const char* bad : {R"([32])", R"(["Water"])", R"(8192)", R"([1.5])"}) {
        try {
            FieldTraits<LayerMask>::Read(json::parse(bad), m, ctx, "WhatIsGround");
            // Reached only when Read returns without throwing.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("WhatIsGround"), std::string::npos) << e.what();
        }
    }
}

TEST_F(PhysicsContent, ComponentsAreRegisteredWithTheirEditorFields) {
    RegisterPhysicsComponents();
    FieldContext ctx;
    // Sets a field by its names, as content does. Both lookups are used unchecked, so the type and
    // field must be registered.
    auto set = [&](Component& c, const char* type, const char* field, const json& value) {
        Registry::Get().Find(type)->FindField(field)->set(c, value, ctx);
    };
    // Created without a game object, so the fields must be settable before the component is
    // attached to anything.
    auto rb = Registry::Get().Create("Rigidbody2D");
    ASSERT_TRUE(rb);
    set(*rb, "Rigidbody2D", "bodyType", "Kinematic");
    set(*rb, "Rigidbody2D", "gravityScale", 0.5);
    set(*rb, "Rigidbody2D", "freezeRotation", true);
    // The cast is sound because the registry was asked for this very type.
    auto& body = static_cast<Rigidbody2D&>(*rb);
    EXPECT_EQ(body.bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(body.gravityScale, 0.5f);
    EXPECT_TRUE(body.freezeRotation);
    // An enum field accepts only its known names; others throw instead of falling back to a
    // default.
    EXPECT_THROW(set(*rb, "Rigidbody2D", "bodyType", "Floating"), ContentError);

    auto capsule = Registry::Get().Create("CapsuleCollider2D");
    ASSERT_TRUE(capsule);
    set(*capsule, "CapsuleCollider2D", "direction", "Horizontal");
    set(*capsule, "CapsuleCollider2D", "size", json::array({0.46, 1.615058}));
    set(*capsule, "CapsuleCollider2D", "isTrigger", true);
    auto& c = static_cast<CapsuleCollider2D&>(*capsule);
    EXPECT_EQ(c.direction, CapsuleDirection2D::Horizontal);
    // The JSON numbers are doubles and are narrowed to float, hence the float literals in this
    // exact comparison.
    EXPECT_EQ(c.size, Vec2(0.46f, 1.615058f));
    EXPECT_TRUE(c.isTrigger);
    EXPECT_NE(Registry::Get().Find("BoxCollider2D"), nullptr);
}

}  // namespace
}  // namespace engine
