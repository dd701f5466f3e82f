// The smallest level scene, built in code: a main camera with the level controller and the follow
// camera, one level map with a long ground strip, and one character with its body, capsule, feet
// point, faces, trails and camera point. Time belongs to the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/fx/virtual_camera.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/register_render.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/level/camera2d_follow.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/coin_script.h"
#include "game/level/hud_panel.h"
#include "game/level/large_coin_script.h"
#include "game/level/monster_script.h"
#include "game/level/power_up_script.h"
#include "game/level/register_level.h"
#include "game/level/speed_boost_script.h"
#include "game/level/tutorial_panel.h"
#include "game/state/game_manager.h"
#include "game/state/tags.h"

namespace game::testing {

/// Physics layers the scene uses (as in the project's layer table).
inline constexpr int kGroundLayer = 8, kPickupLayer = 9, kEnemyLayer = 10, kObstacleLayer = 12, kLane1 = 13;

class LevelTest : public ::testing::Test {
  public:
    void SetUp() override {
        GameManager::ResetToTypeInitialisation();
        engine::RunReport::Clear();
        RegisterLevelComponents();
        if (!store.IsOpen()) {
            ASSERT_TRUE(store.Open(engine::PreferenceStore::inMemory));
        }
        engine::Prefs::Bind(&store);
        if (!keepPrefs) {
            engine::Prefs::DeleteAll();
            engine::Prefs::SetInt("ShowTutorial", 1);
        }
        engineOwner = std::make_unique<engine::Engine>();
        engine = engineOwner.get();
        input = &engine::AddInputSystem(*engine, true);
        engine::AddUiSystem(*engine);
        engine::PhysicsSettings physics;
        physics.gravity = {0, -30};
        engine::AddPhysicsSystem(*engine, physics);
        engine::AddTweenSystem(*engine);
        engine::AddFxSystem(*engine);
        Build();
    }
    /// A fresh scene in a fresh engine (for tables of cases that each need a new run); with
    /// `keep` the preferences stay, as they do from one level start to the next.
    void Rebuild(bool keep = false) {
        TearDown();
        keepPrefs = keep;
        SetUp();
        keepPrefs = false;
    }
    void TearDown() override {
        engine->UnloadAll();
        engineOwner.reset();
        engine = nullptr;
        engine::Prefs::Bind(nullptr);
        engine::Log::EndCapture();
    }

    // ---- Building ----
    engine::GameObject& Make(const std::string& name, engine::Transform* parent = nullptr,
                             engine::Vec2 at = {}) {
        engine::GameObject& o = engine->CreateObject(name, parent);
        o.transform().SetLocalPosition(engine::Vec3(at));
        return o;
    }
    /// A box collider object (pivot at its centre) under the level map.
    engine::GameObject& Box(const std::string& name, const std::string& tag, int layer, engine::Vec2 at,
                            engine::Vec2 size, bool trigger) {
        engine::GameObject& o = Make(name, &map->transform(), at);
        o.tag = tag;
        o.layer = layer;
        auto& box = o.AddComponent<engine::BoxCollider2D>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
    /// An enemy standing at `x` on the ground: pivot at its feet, box above it, and a monster
    /// that stands still until a test gives it a walk or a hop.
    engine::GameObject& Enemy(float x, float height = 0.6f) {
        engine::GameObject& o = Box("Monster", "enemy", kEnemyLayer, {x, 0}, {0.6f, height}, false);
        o.GetComponent<engine::BoxCollider2D>()->offset = {0, height / 2};
        auto& monster = o.AddComponent<MonsterScript>();
        monster.isStill = false;
        monster.minX = -1e9f;
        return o;
    }
    /// Gives a pickup made in a test the actor its template carries, by its tag.
    static void AttachActor(engine::GameObject& o) {
        const std::string& t = o.tag;
        if (t == tags::coin || t == tags::coinX2 || t == tags::coinX5 || t == tags::speedBoostCoin)
            o.AddComponent<CoinScript>();
        else if (t == tags::speedBoost)
            o.AddComponent<SpeedBoostScript>();
        else if (t == tags::largeCoin)
            o.AddComponent<LargeCoinScript>();
        else if (t == tags::magnetPowerUp || t == tags::bigPotion || t == tags::luckyBlast ||
                 t == tags::fireball)
            o.AddComponent<PowerUpScript>();
    }

    void Build() {
        // The level map and its ground.
        map = &Make("Level 1");
        map->SetActive(false);
        ground = &Box("Ground", "platform", kGroundLayer, {40, -0.5f}, {100, 1}, false);
        ground->AddComponent<engine::SpriteRenderer>().sortingLayerName = "Platform_Layer";
        Make("EndingStrip", &map->transform(), {80, 0});

        // The HUD.
        hud = &Make("HUD");
        hud->AddComponent<engine::Canvas>();
        auto& hudPanel = hud->AddComponent<HudPanel>();
        scorePanel = &Make("ScorePanel", &hud->transform());
        auto& scoreText = Make("Score", &scorePanel->transform()).AddComponent<engine::Text>();
        scoreText.text = "0";
        hudPanel.scoreText = scoreText.SelfRef<engine::Text>();
        coinsPanel = &Make("CoinsPanel", &hud->transform());
        Make("Icon", &coinsPanel->transform());
        auto& coinsText = Make("Coins", &coinsPanel->transform()).AddComponent<engine::Text>();
        coinsText.text = "0";
        hudPanel.coinsText = coinsText.SelfRef<engine::Text>();
        timerPanel = &Make("TimerPanel", &hud->transform(), {0, -529});
        timerPanel->AddComponent<engine::Text>();
        powerUpImage = &Make("PowerUpImage", &hud->transform());
        powerUpImage->AddComponent<engine::Image>().raycastTarget = false;
        powerUpImage->AddComponent<engine::Animator>().SetEnabled(false);
        auto& picture = Make("Picture", &powerUpImage->transform()).AddComponent<engine::Image>();
        picture.raycastTarget = false;
        hudPanel.powerUpPicture = picture.SelfRef<engine::Image>();
        powerUpImage->SetActive(false);
        tutorial = &Make("Tutorial", &hud->transform());
        tutorial->AddComponent<TutorialPanel>();
        tutorial->SetActive(false);
        cameraWork = &Make("CameraWork");
        cameraWork->AddComponent<engine::VirtualCamera>();
        hitPS = &Make("HitPS").AddComponent<engine::ParticleSystem>();
        hitPS->playOnAwake = false;

        // The main camera with the controller.
        camera = &Make("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>().orthographicSize = 5;
        // The controller comes first: its level start stores the level number the follow camera reads.
        controller = &camera->AddComponent<CharacterControllerScript>();
        auto& follow = camera->AddComponent<Camera2DFollow>();
        follow.followPlayer = true;
        follow.smoothTime = 0.3f;
        BuildCharacter();
        auto& c = *controller;
        c.character = {character->SelfRef()};
        c.levelMaps = {map->SelfRef()};
        c.levelTimer = {60};
        c.totalLevelScore = {1000};
        c.cameraMinX = -1000;
        c.cameraMaxX = {1000};
        c.cameraMinY = -1000;
        c.cameraMaxY = 1000;
        c.scoreForGettingEachCoin = 10;
        c.scoreForGettingLargeCoin = 50;
        c.scoreForHittingEachEnemy = 100;
        c.scoreForGettingEachStar = 200;
        c.scoreForGettingEachBosster = 30;
        c.scoreForGettingEachPowerUp = 40;
        c.scoreForDestroyingObstacles = 60;
        c.scoreForPopingEachBalloon = 20;
        c.timeBonusForCompletingWithinTime = 500;
        c.timeBonusForCompletingOutsideTime = 100;
        c.convertCount = 3;
        c.scorePanel = scorePanel->SelfRef();
        c.coinsPanel = coinsPanel->SelfRef();
        c.timerPanel = timerPanel->SelfRef();
        c.powerUpImage = powerUpImage->SelfRef();
        c.tutorialObject = tutorial->GetComponent<TutorialPanel>()->SelfRef<TutorialPanel>();
        c.hud = hud->GetComponent<HudPanel>()->SelfRef<HudPanel>();
        c.cameraWork = cameraWork->SelfRef();
        c.hitPS = hitPS->SelfRef<engine::ParticleSystem>();
    }

    void BuildCharacter() {
        character = &Make("Bramble", nullptr, {0, 0});
        character->tag = "Player";
        character->layer = kLane1;
        body = &character->AddComponent<engine::Rigidbody2D>();
        body->bodyType = engine::RigidbodyType2D::Static;
        body->freezeRotation = true;
        auto& capsule = character->AddComponent<engine::CapsuleCollider2D>();
        capsule.size = {0.5f, 1.6f};
        capsule.offset = {0, 0.8f};
        capsule.friction = 0;
        character->AddComponent<engine::AudioSource>();
        character->AddComponent<engine::Animator>();
        script = &character->AddComponent<CharacterScript>();

        engine::Transform* t = &character->transform();
        engine::GameObject& faces = Make("Faces", t);
        hitFace = &Make("HitFace", &faces.transform()).AddComponent<engine::SpriteMeshPart>();
        hitFace->SetEnabled(false);
        runFace = &Make("RunFace", &faces.transform()).AddComponent<engine::SpriteMeshPart>();
        engine::GameObject& feet = Make("Feet", t, {0, 0});
        engine::GameObject& field = Make("Field", t, {0, 0.8f});
        bodyPart = &Make("Body", t, {0, 0.8f}).AddComponent<engine::SpriteMeshPart>();
        bodyPart->sortingLayerName = "Character_Layer";
        dust = &Make("Dust", t).AddComponent<engine::ParticleSystem>();
        dust->playOnAwake = false;
        const char* trailNames[] = {"Yellow Trail", "Blue Trail", "Green Trail", "Red Trail"};
        for (const char* name : trailNames) {
            auto& trail = Make(name, t).AddComponent<engine::TrailRenderer>();
            trail.SetEnabled(false);
            script->trailList.push_back(trail.SelfRef<engine::TrailRenderer>());
        }
        while (t->ChildCount() < 15) Make("Bone", t);
        cameraPoint = &Make("CameraPoint", t, {2, 1});

        auto& s = *script;
        s.speed = 6;
        s.jumpForce = 9;
        s.jumpTime = 0.25f;
        s.checkRadius = 0.2f;  // also reaches the ground when a cannon has turned the character
        s.feetPos = feet.SelfRef();
        s.fieldPos = field.SelfRef();
        s.WhatIsGround = engine::LayerMask::Of({kGroundLayer});
        s.WhatIsEnemy = engine::LayerMask::Of({kEnemyLayer});
        s.WhatIsMagneticField = engine::LayerMask::Of({kPickupLayer});
        s.WhatIsCoinConversionField = engine::LayerMask::Of({kPickupLayer});
        s.checkRadiusForMagneticField = 3;
        s.checkRadiusForCoinConversionField = 3;
        s.magneticFieldTimer = 1;
        s.bigTimer = 1;
        s.luckyBlastTimer = 1;
        s.fireballTimer = 1;
        s.fireballSpeed = 1.5f;
        s.speedTimer = 1;
        s.increaseSpeedByMultiple = 1.5f;
        s.speedIncreaseInSpeedBoost = 1;
        s.scaleMe = 1.3f;
        s.setOrthoSizeOfCamera = 7;
        s.coinSpeedTowardsCharacter = 5;
        s.cameraWork = cameraWork->SelfRef();
        character->SetActive(false);
    }

    // ---- The game's own content ----
    /// The game's content folder, its project settings loaded and the render and physics
    /// components registered: for tests on the game's own maps and templates.
    static std::filesystem::path UseGameContent() {
        const std::filesystem::path content = std::filesystem::path(BRAMBLE_SOURCE_DIR) / "content";
        std::string error;
        EXPECT_TRUE(engine::ProjectSettings::Load(content / "project.json", error)) << error;
        engine::Assets::SetContentRoot(content);
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        return content;
    }

    // ---- Driving time ----
    /// Frames of 1/60 s for `seconds`.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Tick(1.0f / 60);
    }
    /// One frame of exactly one physics step.
    void Step() { engine->Tick(0.02f); }
    /// Runs until the run has begun, and lets jumps through (as the "CameraFollow" trigger does).
    void StartRun() {
        for (int i = 0; i < 120 && !script->gameStart; ++i) engine->Tick(1.0f / 60);
        ASSERT_TRUE(script->gameStart);
        script->FollowCamera();
        Run(0.1f);
    }
    /// Presses the primary pointer for `seconds`, then lets it go.
    void Touch(float seconds, engine::Vec2 at = {100, 100}) {
        input->InjectPointerDown(at.x, at.y);
        Run(seconds);
        input->InjectPointerUp(at.x, at.y);
        engine->Tick(1.0f / 60);
    }
    /// Runs for `seconds` and returns the highest y the character reached.
    float PeakOver(float seconds) {
        float peak = character->transform().Position().y;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->Tick(1.0f / 60);
            peak = std::max(peak, character->transform().Position().y);
        }
        return peak;
    }
    /// Runs until the character stands on the ground again (at most `seconds`).
    bool Land(float seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->Tick(1.0f / 60);
            if (script->isGrounded && body->Velocity().y <= 0.01f) return true;
        }
        return false;
    }

    // ---- Contacts made by hand (exact contact points) ----
    /// A solid contact with `other` whose first point is at `point`.
    engine::Collision2D ContactWith(engine::GameObject& other, engine::Vec2 point) {
        engine::Collision2D c;
        c.gameObject = &other;
        c.collider = other.GetComponent<engine::Collider2D>();
        c.pointCount = 1;
        c.points[0].point = point;
        return c;
    }
    /// A pickup trigger named `name` and tagged `tag`, entered by the character at once.
    engine::GameObject& Take(const std::string& tag, const std::string& name) {
        engine::GameObject& p = Box(name, tag, kPickupLayer, {-20, 5}, {0.5f, 0.5f}, true);
        p.AddComponent<engine::SpriteRenderer>();
        AttachActor(p);
        script->OnTriggerEnter2D(*p.GetComponent<engine::Collider2D>());
        return p;
    }
    nlohmann::json& Report() { return engine::RunReport::Section("level"); }

    std::unique_ptr<engine::Engine> engineOwner;
    engine::Engine* engine = nullptr;
    engine::PreferenceStore store;
    bool keepPrefs = false;
    engine::InputSystem* input = nullptr;
    engine::GameObject *map = nullptr, *ground = nullptr, *hud = nullptr, *scorePanel = nullptr,
                       *coinsPanel = nullptr, *timerPanel = nullptr, *powerUpImage = nullptr,
                       *tutorial = nullptr, *cameraWork = nullptr, *camera = nullptr, *character = nullptr,
                       *cameraPoint = nullptr;
    engine::ParticleSystem *hitPS = nullptr, *dust = nullptr;
    engine::SpriteMeshPart *hitFace = nullptr, *runFace = nullptr, *bodyPart = nullptr;
    engine::Rigidbody2D* body = nullptr;
    CharacterControllerScript* controller = nullptr;
    CharacterScript* script = nullptr;
};

}  // namespace game::testing
