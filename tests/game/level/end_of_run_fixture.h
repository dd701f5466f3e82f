// The level scene of level_fixture.h with the end-of-run content built in code: the dimming
// picture, the results and honey-pot popups, the level-up popup, four unlock announcements (one
// of each layout), the game-over popup with the separate experience bar, the announcement's
// Skip and Store buttons and the loading panel.
#pragma once

#include <string>
#include <vector>

#include "engine/device/device.h"
#include "engine/ui/button.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/unlock_announcement.h"
#include "game/state/file_save_and_load.h"
#include "level_fixture.h"
#include "tests/support/temp_folder.h"

namespace game::testing {

// Extends the level scene with the popups that follow a run and wires them into the controller, so
// tests can watch the end-of-run sequence without playing a level. SetUp builds the base scene,
// then BuildPopups adds the objects in their starting state: inactive, transparent or scaled down.
// A test calls EndRun to set the stored experience, score, coins and camera position, triggers an
// ending, and advances frames with RunUntil. Outcomes are read from the objects through the
// pointers kept here, or from the report through Results.
class EndOfRunTest : public LevelTest {
  public:
    // The base must run first, because the popups hang under its HUD and are wired to its
    // controller.
    void SetUp() override {
        LevelTest::SetUp();
        // The stage records are static and would carry over from the previous test. With keepPrefs
        // set they stay, so a test can look at a second start with existing records.
        if (!keepPrefs) FileSaveAndLoad::myStageData.clear();  // the records outlive a scene
        // Sends saved files to this fixture's own temporary folder.
        engine::Device::SetPersistentDataPath(data.folder);
        BuildPopups();
        // The experience measures the main camera's x: the test places it by hand.
        camera->GetComponent<Camera2DFollow>()->SetEnabled(false);
        // The follower and the virtual camera both have to be off, or a tick could move the camera
        // away from the x that EndRun gives it.
        cameraWork->GetComponent<engine::VirtualCamera>()->SetEnabled(false);
        // Fixes the network state, so results do not depend on the connection of the machine
        // running the tests.
        engine::Device::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    // The reachability override and the data path are global to the process, so they are reset
    // here. Otherwise the next test would inherit them.
    void TearDown() override {
        engine::Device::ClearReachabilityOverride();
        engine::Device::SetPersistentDataPath({});
        LevelTest::TearDown();
    }

    // Scales x and y and leaves z at 1. A scale of 0 keeps the object active but without size,
    // which is how the stars, pots and announcements start.
    engine::GameObject& Ui(const std::string& name, engine::GameObject& parent, float scale = 1) {
        engine::GameObject& o = Make(name, &parent.transform());
        o.transform().SetLocalScale({scale, scale, 1});
        return o;
    }
    engine::Text& TextOn(engine::GameObject& o) { return o.AddComponent<engine::Text>(); }
    // Only alpha is set to zero. The colour stays, so a fade has to change nothing but alpha.
    engine::Image& Transparent(engine::GameObject& o) {
        auto& image = o.AddComponent<engine::Image>();
        image.color.a = 0;
        return image;
    }
    // With playOnAwake off, an effect found playing was started by the code under test.
    engine::ParticleSystem& Effect(engine::GameObject& o) {
        auto& ps = o.AddComponent<engine::ParticleSystem>();
        ps.playOnAwake = false;
        return ps;
    }
    // Starts invisible and not clickable, so a test can tell when the popup releases its buttons.
    engine::Button& Locked(engine::GameObject& o) {
        Transparent(o);
        auto& button = o.AddComponent<engine::Button>();
        button.interactable = false;
        return button;
    }
    // Builds a complete bar for either popup or for the HUD. The level text is a child of the
    // badge and therefore moves and scales with it.
    ExperienceBar& Bar(const std::string& name, engine::GameObject& parent) {
        engine::GameObject& o = Ui(name, parent);
        o.transform().SetLocalPosition({0, -528, 0});
        auto& bar = o.AddComponent<ExperienceBar>();
        auto& fill = Ui("Fill", o).AddComponent<engine::Image>();
        // fillAmount has an effect only on an image of type Filled, and the bar starts empty.
        fill.type = engine::ImageType::Filled;
        fill.fillAmount = 0;
        bar.fill = fill.SelfRef<engine::Image>();
        bar.levelUpPS = Effect(Ui("LevelUp", o)).SelfRef<engine::ParticleSystem>();
        engine::GameObject& badge = Ui("Badge", o);
        bar.badge = badge.SelfRef();
        bar.levelText = TextOn(Ui("Level", badge)).SelfRef<engine::Text>();
        return bar;
    }
    // Starts at scale 0 under the HUD. The tag tells the kinds apart, and only the object named
    // CoinObject gets the additional coin image. Each call appends to announcements, so the order
    // of the calls decides the index.
    UnlockAnnouncement& Announcement(const std::string& name, const std::string& tag) {
        engine::GameObject& o = Ui(name, *hud, 0);
        o.tag = tag;
        auto& a = o.AddComponent<UnlockAnnouncement>();
        a.image = o.AddComponent<engine::Image>().SelfRef<engine::Image>();
        if (name == "CoinObject")
            a.coinImage = Ui("Coin", o).AddComponent<engine::Image>().SelfRef<engine::Image>();
        a.message = TextOn(Ui("Message", o)).SelfRef<engine::Text>();
        announcements.push_back(&o);
        return a;
    }

    // Creates the content from back to front of the sequence and connects each part to the
    // controller. It needs the HUD and controller of the current scene.
    void BuildPopups() {
        auto& c = *controller;
        // Drops pointers from an earlier build, which would refer to objects of a scene that is
        // gone.
        announcements.clear();
        bg = &Make("Dim", &hud->transform());
        Transparent(*bg);
        c.bgImage = bg->SelfRef();
        music = &Make("BGMusic").AddComponent<engine::AudioSource>();

        // The results popup.
        engine::GameObject& cp = Ui("CompletionPopUp", *hud);
        completion = &cp.AddComponent<CompletionPopUp>();
        completion->scoreText = TextOn(Ui("Score", cp)).SelfRef<engine::Text>();
        completion->coinsText = TextOn(Ui("Coins", cp)).SelfRef<engine::Text>();
        completion->totalText = TextOn(Ui("Total", cp)).SelfRef<engine::Text>();
        completion->stageText = TextOn(Ui("Stage", cp)).SelfRef<engine::Text>();
        completion->levelText = TextOn(Ui("Level", cp)).SelfRef<engine::Text>();
        completion->experienceBar = Bar("Bar", cp).SelfRef<ExperienceBar>();
        engine::GameObject& group = Ui("StarGroup", cp);
        group.transform().SetLocalPosition({0, -700, 0});
        completion->starGroup = group.SelfRef();
        // The three stars share one name, so they are told apart by their index in stars.
        for (int i = 0; i < 3; ++i) completion->stars.push_back(Ui("Star", group, 0).SelfRef());
        completion->banner = Transparent(Ui("Banner", group)).SelfRef<engine::Image>();
        engine::GameObject& badge = Ui("Badge", group);
        Transparent(badge);
        // The animator is off and the badge inactive at first, so neither shows before the popup
        // turns it on.
        badge.AddComponent<engine::Animator>().SetEnabled(false);
        completion->badge = badge.SelfRef();
        completion->badgePS = Effect(Ui("Sparkle", badge)).SelfRef<engine::ParticleSystem>();
        badge.SetActive(false);
        for (const char* name : {"Replay", "Next", "Levels"})
            completion->buttons.push_back(Locked(Ui(name, group)).SelfRef<engine::Button>());
        // The results popup starts inactive. The honey-pot and level-up popups stay active
        // instead, with the pots at scale 0 and the panel at half size.
        cp.SetActive(false);
        c.completionPopUp = completion->SelfRef<CompletionPopUp>();
        // Both sprites are plain white, so they differ only by name and identity. The fixture
        // keeps them so a test can compare the banner's sprite with each.
        levelCompleteSprite = engine::Sprite::Solid("levelComplete", 4, 4, engine::Color{1, 1, 1, 1});
        stageCompleteSprite = engine::Sprite::Solid("stageComplete", 4, 4, engine::Color{1, 1, 1, 1});
        // The banner starts with the level sprite, which makes a change to the stage sprite
        // visible to a test.
        completion->banner->sprite = levelCompleteSprite;
        c.levelCompleteSprite = levelCompleteSprite;
        c.stageCompleteSprite = stageCompleteSprite;
        c.stageCompletePS = Effect(Make("StageComplete")).SelfRef<engine::ParticleSystem>();

        // The honey pots.
        engine::GameObject& hp = Ui("HoneyPotPopUp", *hud);
        honey = &hp.AddComponent<HoneyPotPopUp>();
        // A pot and its effect are added in the same pass, so index i means the same pot in both
        // lists: 0 is Yellow, 1 Blue and 2 Red.
        for (const char* name : {"Yellow", "Blue", "Red"}) {
            engine::GameObject& pot = Ui(name, hp, 0);
            honey->pots.push_back(pot.SelfRef());
            honey->potEffects.push_back(Effect(Ui("Sparkle", pot)).SelfRef<engine::ParticleSystem>());
        }
        engine::GameObject& summary = Ui("Summary", hp, 0);
        TextOn(summary);
        honey->summary = summary.SelfRef();
        c.honeyPotPopUp = honey->SelfRef<HoneyPotPopUp>();

        // The level-up popup and the announcements.
        engine::GameObject& lp = Ui("LevelUpPopUp", *hud);
        levelUp = &lp.AddComponent<LevelUpPopUp>();
        engine::GameObject& panel = Ui("Panel", lp, 0.5f);
        levelUp->panel = panel.SelfRef();
        levelUp->effect = Effect(Ui("Effect", panel)).SelfRef<engine::ParticleSystem>();
        c.levelUpPopUp = levelUp->SelfRef<LevelUpPopUp>();
        // These calls fix the indices in announcements: 0 Fox, 1 Magnet, 2 SpeedBoost, 3
        // CoinObject.
        Announcement("Fox", "Character");
        Announcement("Magnet", "Item");
        Announcement("SpeedBoost", "OtherItem");
        Announcement("CoinObject", "OtherItem");
        // The position in the list is the index, so magnetSprite[0] is "magnet" and
        // magnetSprite[3] is "magnet3".
        for (const char* name : {"magnet", "magnet1", "magnet2", "magnet3"})
            c.magnetSprite.push_back(engine::Sprite::Solid(name, 4, 4, engine::Color{1, 1, 1, 1}));
        for (const char* name : {"Yellow Speed Boost", "Blue Speed Boost"})
            c.speedBoostSprite.push_back(engine::Sprite::Solid(name, 4, 4, engine::Color{1, 1, 1, 1}));
        for (const char* name : {"coin", "coinX5"})
            c.coinSprite.push_back(engine::Sprite::Solid(name, 4, 4, engine::Color{1, 1, 1, 1}));
        storeButton = &Ui("StoreButton", *hud);
        storeButton->AddComponent<engine::Button>();
        storeButton->SetActive(false);
        skipButton = &Ui("SkipButton", *hud);
        skipButton->AddComponent<engine::Button>();
        skipButton->SetActive(false);
        c.storeButton = storeButton->SelfRef();
        c.skipButton = skipButton->SelfRef();

        // The game-over popup, the separate bar and the loading panel.
        engine::GameObject& gp = Ui("GameOverPopUp", *hud);
        gameOver = &gp.AddComponent<GameOverPopUp>();
        gameOver->coinsText = TextOn(Ui("Coins", gp)).SelfRef<engine::Text>();
        gameOver->totalText = TextOn(Ui("Total", gp)).SelfRef<engine::Text>();
        gameOver->stageText = TextOn(Ui("Stage", gp)).SelfRef<engine::Text>();
        gameOver->levelText = TextOn(Ui("Level", gp)).SelfRef<engine::Text>();
        gameOver->experienceBar = Bar("Bar", gp).SelfRef<ExperienceBar>();
        for (const char* name : {"Replay", "Levels"})
            gameOver->buttons.push_back(Locked(Ui(name, gp)).SelfRef<engine::Button>());
        gp.SetActive(false);
        c.gameOverPopUp = gameOver->SelfRef<GameOverPopUp>();
        // This bar hangs under the HUD and not under the game-over popup, so it can be shown while
        // that popup is inactive.
        separateBar = &Bar("ExperienceBar", *hud);
        separateBar->gameObject().SetActive(false);
        c.experienceBar = separateBar->SelfRef<ExperienceBar>();
        loadingPanel = &Ui("Loading", *hud);
        loadingText = &Ui("Text", *loadingPanel);
        loadingAdText = &Ui("AdText", *loadingPanel);
        loadingBar = &Ui("Bar", *loadingPanel).AddComponent<engine::Image>();
        loadingBar->fillAmount = 0;
        loadingPanel->SetActive(false);
        c.loadingScene = loadingPanel->SelfRef();
        c.loadingText = loadingText->SelfRef();
        c.loadingAdText = loadingAdText->SelfRef();
        // The controller takes the bar's game object here, while the fixture keeps the Image so
        // that tests can read fillAmount.
        c.loadingBar = loadingBar->gameObject().SelfRef();

        // One bar of experience is 30 % at every level, reached at x = 10.
        c.maxPercentage = 33;
        // EndRun uses this number as the length of the percentage list, so a test that wants
        // another maximum must set it before calling EndRun.
        c.maxExperienceLevel = 2;
        c.character.clear();  // the run is not played: the character stays out of the way
    }

    /// The state of a run that ended with `score` and `coins` with the camera at `cameraX`, with
    /// the stored experience `xp`; the run measured from x 0 to a finish at x 10, a whole run
    /// worth `percent` % of a bar.
    void EndRun(int runScore, int runCoins, float xp, float cameraX, int percent = 30) {
        // The preferences and stage names are written before the tick below, because the level
        // start runs in that tick.
        engine::Prefs::SetFloat("Experience", xp);
        engine::Prefs::SetInt("ShowTutorial", 0);  // the tutorial holds the run back: nothing moves
        GameManager::stageName = "Hills";
        GameManager::stage = "Hills0";
        // The controller's values are set only after this tick, so the level start cannot
        // overwrite them.
        engine->Tick(1.0f / 60);  // the level start
        auto& c = *controller;
        // One equal entry per level: a maximum of 2 and 30 percent give {30, 30}. The lower bound
        // of 0 matters because a negative maximum would turn into a huge size when cast to size_t.
        c.levelXpPercentage =
            std::vector<int>(static_cast<size_t>(std::max(c.maxExperienceLevel, 0)), percent);
        c.score = runScore;
        c.coins = runCoins;
        c.startingPosition = {0, 0, 0};
        c.finishPosition = {10, 0, 0};
        // Only x counts for the distance: a cameraX of 5 is halfway from start to finish. The z of
        // -10 keeps the camera in front of the scene.
        camera->transform().SetPosition({cameraX, 0, -10});
    }
    /// Runs until `done` is true, at most `seconds` of game time; true if it became so.
    template <class F>
    bool RunUntil(F done, float seconds = 30) {
        // The default of 30 s allows 1800 ticks. The condition is tested before each one, so a
        // condition that already holds costs no frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            engine->Tick(1.0f / 60);
        }
        // One more test, for a condition that became true in the very last tick.
        return done();
    }
    // Reading x is enough, because Ui gives x and y the same scale.
    float Scale(engine::GameObject* o) { return o->transform().LocalScale().x; }
    // Access by key inserts a null entry when there is none, so after this call the report
    // contains "results" even if no results were written. Check with contains on the report first
    // when absence matters.
    nlohmann::json& Results() { return Report()["results"]; }

    // As a member the folder outlives TearDown, which resets the data path before the folder is
    // destroyed.
    TempFolder data{"bramble-results"};
    // These raw pointers own nothing. BuildPopups fills them, and they are valid only as long as
    // the current scene.
    engine::GameObject *bg = nullptr, *storeButton = nullptr, *skipButton = nullptr, *loadingPanel = nullptr,
                       *loadingText = nullptr, *loadingAdText = nullptr;
    std::vector<engine::GameObject*> announcements;
    engine::AudioSource* music = nullptr;
    CompletionPopUp* completion = nullptr;
    HoneyPotPopUp* honey = nullptr;
    LevelUpPopUp* levelUp = nullptr;
    GameOverPopUp* gameOver = nullptr;
    ExperienceBar* separateBar = nullptr;
    engine::Image* loadingBar = nullptr;
    std::shared_ptr<engine::Sprite> levelCompleteSprite, stageCompleteSprite;
};

}  // namespace game::testing
