// The end of a run in the game's own level scene and templates, played as the game plays it
// (the scripted input of level 1-1, headless frames): an unlock whose level-up was cut short at
// any step comes at the next results, the coin total after a purchase in the level's store is
// the balance, and the texts a player reads there.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/device/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/unlock_announcement.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using game::CharacterControllerScript;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";

// One start of the game on the test's data folder: level 1-1 with a scripted input, played
// frame by frame. Ending it without its teardown is a game closed or killed where it stands.
class EndOfRunContentTest : public ::testing::Test {
  protected:
    void TearDown() override { Close(); }

    /// Starts the game on level 1-1 with `input` and the preferences `prefs`, as a new process.
    void Open(const fs::path& input, std::vector<app::PrefSetting> prefs = {}) {
        Close();
        game::GameManager::ResetToTypeInitialisation();
        game::FileSaveAndLoad::ResetForTests();
        engine::RunReport::Clear();
        engine::Device::ResetForTests();
        engine::Log::SetQuiet(true);
        app::Options o;
        o.headless = true;
        o.seed = 5;
        o.level = "1-1";
        o.input = input.string();
        o.dataDir = Data().string();
        o.contentDir = BRAMBLE_SOURCE_DIR "/content";
        o.network = "none";
        o.frames = 20000;  // the test decides when the run ends
        o.prefs = std::move(prefs);
        run = std::make_unique<app::Run>(o);
        ASSERT_EQ(run->Start(), 0);
    }
    /// The game stops where it is: no more frames, no teardown.
    void Close() {
        run.reset();
        engine::Log::SetQuiet(false);
    }
    /// Plays frames until `done` holds, at most `frames`; true if it came to hold.
    bool PlayUntil(const std::function<bool()>& done, int frames = 6000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (!run->Frame()) return done();
        }
        return done();
    }

    static CharacterControllerScript& Controller() {
        auto* c = CharacterControllerScript::Find();
        if (!c) throw std::runtime_error("no level controller");
        return *c;
    }
    /// The level scene's object at `path` from its roots ("HUD/Unlocks/Skip Button"), active or not.
    static engine::GameObject& Object(const std::string& path) {
        engine::GameObject* o = engine::Engine::Get().ActiveScene().FindPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    static nlohmann::json Results() {
        const auto& sections = engine::RunReport::Sections();
        auto level = sections.find("level");
        if (level == sections.end() || !level->contains("results")) return nlohmann::json::object();
        return (*level)["results"];
    }
    static bool Announced(const nlohmann::json& results, const std::string& name) {
        if (!results.contains("unlocks")) return false;
        for (const auto& u : results["unlocks"])
            if (u == name) return true;
        return false;
    }
    static bool AnnouncementWaits() { return Object("HUD/Unlocks/Skip Button").activeSelf(); }
    static bool ResultButtonsUp() {
        auto& c = Controller();
        return (c.completionPopUp && c.completionPopUp->ButtonsInteractable()) ||
               (c.gameOverPopUp && c.gameOverPopUp->ButtonsInteractable());
    }
    static void Click(const std::string& path) {
        auto* button = Object(path).GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->interactable) << path;
        button->Click();
    }

    /// A new data folder: a player who never played.
    void Fresh() {
        Close();
        data = std::make_unique<TempFolder>("bramble-end-of-run");
    }
    fs::path Data() const { return data->folder; }

    std::unique_ptr<TempFolder> data = std::make_unique<TempFolder>("bramble-end-of-run");
    TempFolder inputs{"bramble-end-of-run-inputs"};
    std::unique_ptr<app::Run> run;
};

// Level 2 with nine tenths of a bar: a finish of 1-1 (64 % of a bar at this level) fills past full
// to level 3, the Honeybee's level, and the next finish reaches level 4.
std::vector<app::PrefSetting> NearTheHoneybee() {
    return {{"ExperienceLevel", 2}, {"Experience", 0.9f}, {"Lucky Blast", 0}};  // level 1's unlock, had
}

TEST_F(EndOfRunContentTest, AnUnlockWhoseLevelUpWasCutShortAtAnyStepComesAtTheNextResults) {
    struct Cut {
        const char* when;
        std::function<bool()> at;
    };
    auto level = [] { return engine::Prefs::GetInt("ExperienceLevel"); };
    auto popUps = [] { return Results().value("levelUpPopUps", 0); };
    auto panelScale = [] { return Controller().levelUpPopUp->panel->transform().LocalScale().x; };
    auto bar = [] { return Controller().completionPopUp->experienceBar.get(); };
    const Cut cuts[] = {
        {"while the bar fills past full",
         [&] { return level() == 2 && engine::Prefs::GetFloat("Experience") >= 1 && bar()->Fill() > 0.95f; }},
        {"while the badge pulses at the new level",
         [&] { return level() == 3 && bar()->badge->transform().LocalScale().x > 1.1f; }},
        {"while the rest of the gain fills",
         [&] { return level() == 3 && popUps() == 0 && bar()->Fill() > 0.2f; }},
        {"while the level-up popup opens",
         [&] { return popUps() == 1 && panelScale() > 0.2f && panelScale() < 0.9f; }},
        {"while the level-up popup shows", [&] { return popUps() == 1 && panelScale() >= 1; }},
        {"while the announcement waits for a button", [] { return AnnouncementWaits(); }},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.when);
        Fresh();
        Open(kInputs / "1-1-finish.json", NearTheHoneybee());
        ASSERT_TRUE(PlayUntil([] { return Results().value("score", 0) > 0; })) << "no results";
        ASSERT_TRUE(PlayUntil(cut.at, 1200)) << "the results never got there";
        const bool announcedFirst = Announced(Results(), "Honeybee");
        Close();

        // The next start, the same level finished again: level 4, past the Honeybee's threshold.
        Open(kInputs / "1-1-finish.json");
        ASSERT_TRUE(PlayUntil([] { return Results().value("score", 0) > 0; }));
        ASSERT_TRUE(PlayUntil([] { return AnnouncementWaits() || ResultButtonsUp(); }, 1800));
        EXPECT_EQ(engine::Prefs::GetInt("ExperienceLevel"), 4);
        EXPECT_EQ(engine::Prefs::GetInt("Honeybee"), 1) << "the Honeybee is unlocked";
        // Announced once: at the results that were cut, if it came that far, else at these.
        EXPECT_NE(announcedFirst, Announced(Results(), "Honeybee")) << Results().dump();
        if (!announcedFirst) {
            EXPECT_TRUE(AnnouncementWaits());
            EXPECT_EQ(Object("HUD/Unlocks/Honeybee").GetComponent<game::UnlockAnnouncement>()->message->text,
                      "You have unlocked Honeybee. Go to store to select him.");
            // Skip goes on to the rest of the results.
            Click("HUD/Unlocks/Skip Button");
            EXPECT_TRUE(PlayUntil([] { return ResultButtonsUp(); }, 1200));
        }
        Close();
    }
}

TEST_F(EndOfRunContentTest, TwoUnlocksOfOneRunAreAnnouncedOneAfterTheOther) {
    // Lucky Blast (level 1) was lost by an earlier version; the run reaches the Honeybee's level.
    Open(kInputs / "1-1-finish.json", {{"ExperienceLevel", 2}, {"Experience", 0.9f}});
    ASSERT_TRUE(PlayUntil([] { return Results().value("score", 0) > 0; }));
    ASSERT_TRUE(PlayUntil([] { return AnnouncementWaits(); }, 1800));
    EXPECT_EQ(Results()["unlocks"], nlohmann::json::array({"Lucky Blast"}));
    EXPECT_EQ(engine::Prefs::GetInt("Lucky Blast"), 0);
    EXPECT_TRUE(engine::Prefs::HasKey("Lucky Blast"));
    EXPECT_EQ(engine::Prefs::GetInt("Honeybee"), 0) << "written as it is announced";
    Click("HUD/Unlocks/Skip Button");
    ASSERT_TRUE(PlayUntil([] { return AnnouncementWaits(); }, 600));
    EXPECT_EQ(Results()["unlocks"], nlohmann::json::array({"Lucky Blast", "Honeybee"}));
    EXPECT_EQ(engine::Prefs::GetInt("Honeybee"), 1);
    Click("HUD/Unlocks/Skip Button");
    EXPECT_TRUE(PlayUntil([] { return ResultButtonsUp(); }, 1200));
    EXPECT_EQ(Results()["starsAwarded"], 3);
}

// The events of `from` before frame `before`, written to `to`.
void InputUpTo(const fs::path& from, long long before, const fs::path& to) {
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& e : nlohmann::json::parse(std::ifstream(from)))
        if (e.value("frame", 0LL) < before) kept.push_back(e);
    std::ofstream(to) << kept.dump();
}

TEST_F(EndOfRunContentTest, AfterAPurchaseInTheLevelsStoreThePopupShowsTheBalance) {
    struct Case {
        const char* run;
        fs::path input;
        float experience;
    };
    // The failed run covers a fifth of the level: little experience, enough from 0.95 of a bar.
    InputUpTo(kInputs / "1-1-fail-replay.json", 1600, inputs / "fail.json");
    const Case cases[] = {{"results", kInputs / "1-1-finish.json", 0.9f},
                          {"game over", inputs / "fail.json", 0.95f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        Open(
            c.input,
            {{"ExperienceLevel", 2}, {"Experience", c.experience}, {"Lucky Blast", 0}, {"TotalCoins", 5000}});
        ASSERT_TRUE(PlayUntil([] { return AnnouncementWaits(); }, 6000)) << Results().dump();
        const int counted = engine::Prefs::GetInt("TotalCoins");  // the run's coins are in
        EXPECT_GT(counted, 5000);
        Click("HUD/Unlocks/Store Button");
        ASSERT_TRUE(PlayUntil([] { return Object("HUD/Store").activeSelf(); }, 1200));
        int frames = 0;
        PlayUntil([&] { return ++frames > 30; });  // the store opens and shows the balance
        // The Honeybee, just unlocked, is bought.
        ASSERT_NO_FATAL_FAILURE(
            Click("HUD/Store/Board/Characters List/Viewport/Content/Honeybee/Parts/Honeybee Buy"));
        const int balance = engine::Prefs::GetInt("TotalCoins");
        EXPECT_LT(balance, counted);
        EXPECT_EQ(engine::Prefs::GetInt("Honeybee Buy"), 1);  // bought
        ASSERT_NO_FATAL_FAILURE(Click("HUD/Store/Board/Back Button"));
        ASSERT_TRUE(PlayUntil([] { return ResultButtonsUp(); }, 3000));
        auto& controller = Controller();
        const std::string shown = controller.gameComplete ? controller.completionPopUp->totalText->text
                                                          : controller.gameOverPopUp->totalText->text;
        EXPECT_EQ(shown, std::to_string(balance));
        Close();
        Fresh();
    }
}

TEST_F(EndOfRunContentTest, TheAnnouncementsAndTheHoneyPotSummarySayWhatAPlayerReads) {
    Open(kInputs / "1-1-finish.json");
    ASSERT_TRUE(PlayUntil([] { return CharacterControllerScript::Find() != nullptr; }, 10));
    struct Announcement {
        const char* object;
        int level;
        std::string message;
    };
    const Announcement announcements[] = {
        {"Honeybee", 0, "You have unlocked Honeybee. Go to store to select him."},
        {"CoinObject", 1, "Double Coin has been unlocked."},
        {"CoinObject", 2, "Five-Fold Coin has been unlocked."},
        {"CoinObject", 3, "Speed Boost Coin has been unlocked."},
        {"SpeedBoost", 1, "Blue Speed Boost has been unlocked."},
        {"Magnet", 1, "Magnet has been unlocked. Go to store for purchase."},
    };
    for (const Announcement& a : announcements) {
        SCOPED_TRACE(a.message);
        engine::GameObject& shown = Object(std::string("HUD/Unlocks/") + a.object);
        Controller().UnlockItem(shown, a.level);
        EXPECT_EQ(shown.GetComponent<game::UnlockAnnouncement>()->message->text, a.message);
    }
    struct Pots {
        bool yellow, blue, red;
        std::string summary;
    };
    const Pots pots[] = {{false, true, false, "One Honey Pot Found"},
                         {true, false, true, "Two Honey Pots Found"},
                         {true, true, true, "All Honey Pots Found"}};
    for (const Pots& p : pots) {
        SCOPED_TRACE(p.summary);
        Open(kInputs / "1-1-finish.json");
        ASSERT_TRUE(PlayUntil([] { return CharacterControllerScript::Find() != nullptr; }, 10));
        game::GameManager::yellowHoneyPotFoundInLevel = p.yellow;
        game::GameManager::blueHoneyPotFoundInLevel = p.blue;
        game::GameManager::redHoneyPotFoundInLevel = p.red;
        Controller().ShowHoneyPotPopUp();
        game::HoneyPotPopUp& popup = *Controller().honeyPotPopUp;
        ASSERT_TRUE(PlayUntil([&] { return popup.summary->transform().LocalScale().x >= 1; }, 300));
        EXPECT_EQ(popup.summary->GetComponent<engine::Text>()->text, p.summary);
    }
}

// The canvas rectangle of `o` as drawn now.
engine::Rect Bounds(const engine::GameObject& o) {
    return engine::LayoutOf(o.transform()).CanvasBounds();
}
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
bool Apart(const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

TEST_F(EndOfRunContentTest, TheResultsPanelsCoverTheStageLineAndTheBarStandsOnThePaper) {
    Open(kInputs / "1-1-finish.json", NearTheHoneybee());
    ASSERT_TRUE(PlayUntil([] { return Results().value("score", 0) > 0; }));
    auto& popup = *Controller().completionPopUp;
    // The bar, once in place: inside the popup's wooden frame (about 40 px wide).
    ASSERT_TRUE(PlayUntil([&] { return Results().contains("experienceGain"); }, 120));
    engine::Rect paper = Bounds(popup.gameObject());
    paper = {paper.x + 40, paper.y + 40, paper.w - 80, paper.h - 80};
    for (engine::GameObject* part : {&popup.experienceBar->gameObject(), popup.experienceBar->badge.get()})
        EXPECT_TRUE(Inside(Bounds(*part), paper)) << part->name;
    // The stage and level lines are under the announcement, or clear of it, never cut by its edge.
    ASSERT_TRUE(PlayUntil([] { return AnnouncementWaits(); }, 1200));
    const engine::GameObject& honeybee = Object("HUD/Unlocks/Honeybee");
    for (const auto* line : {popup.stageText.get(), popup.levelText.get()}) {
        const engine::Rect r = Bounds(line->gameObject());
        EXPECT_TRUE(Inside(r, Bounds(honeybee)) || Apart(r, Bounds(honeybee))) << line->text;
    }
    // And the same under the honey pots.
    Click("HUD/Unlocks/Skip Button");
    auto& pots = *Controller().honeyPotPopUp;
    ASSERT_TRUE(PlayUntil([&] { return pots.summary->transform().LocalScale().x >= 1; }, 600));
    for (const auto* line : {popup.stageText.get(), popup.levelText.get()}) {
        const engine::Rect r = Bounds(line->gameObject());
        EXPECT_TRUE(Inside(r, Bounds(pots.gameObject())) || Apart(r, Bounds(pots.gameObject())))
            << line->text;
    }
}

}  // namespace
