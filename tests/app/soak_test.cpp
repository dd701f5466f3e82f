// The soak: tens of runs on one data folder through the real scene chain (main menu, stage
// selection and back, the stage and level selections, the loading screens, level 1-1 and its
// results), each a headless process on its frame clock with its own seed, half of them finishing
// the level and half jumping at random. After every run no progress value is lower than before,
// the save file reads back whole, nothing was said at warning or error level, and the last runs'
// peak resident size is the first runs'. BRAMBLE_SOAK_RUNS sets how many runs (24 unless told).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/preference_database.h"
#include "engine/prefs/preference_store.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/my_stage_data.h"
#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";
// The frame the level scene opens at when the menus are clicked through as menus-to-1-1 does.
constexpr long long kLevelOpens = 2411;

int Runs() {
    const char* text = std::getenv("BRAMBLE_SOAK_RUNS");
    return text ? std::max(2, std::atoi(text)) : 24;
}

json Events(const fs::path& file) {
    json j = json::parse(std::ifstream(file));
    return j.is_object() ? j["events"] : j;
}

/// Run `run`'s input: the menus clicked through to level 1-1, then the level finished by its
/// scripted run (even runs) or jumped through at random (odd runs).
json RunInput(int run, std::mt19937& random) {
    json events = json::array();
    for (const json& e : Events(kInputs / "menus-to-1-1.json"))
        if (e["frame"].get<long long>() < kLevelOpens) events.push_back(e);  // not its tutorial taps
    if (run % 2 == 0) {
        for (json e : Events(kInputs / "1-1-finish.json")) {
            e["frame"] = e["frame"].get<long long>() + kLevelOpens;
            events.push_back(e);
        }
        return events;
    }
    std::uniform_int_distribution<int> gap(20, 90), hold(2, 25);
    for (long long f = kLevelOpens + 40; f < kLevelOpens + 2400;) {
        events.push_back({{"frame", f}, {"event", "keyDown"}, {"key", "space"}});
        f += hold(random);
        events.push_back({{"frame", f}, {"event", "keyUp"}, {"key", "space"}});
        f += gap(random);
    }
    return events;
}

/// Every value of the store in `data`.
engine::PreferenceValues Values(const fs::path& data) {
    engine::PreferenceDatabase db;
    engine::PreferenceValues values;
    EXPECT_TRUE(
        db.OpenReadOnly(engine::PreferenceStore::PathIn(data).string(), std::chrono::milliseconds(100)));
    EXPECT_TRUE(db.ReadAll(values));
    return values;
}

double Number(const engine::PreferenceValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

std::vector<game::MyStageData> Stages(const fs::path& data) {
    game::SaveFileBytes read = game::ReadSaveFile(data / "BrambleDashSaveData.dat");
    EXPECT_EQ(read.outcome, game::SaveFileRead::Read) << read.problem;
    auto decoded = game::DecodeStageData(read.bytes);
    EXPECT_TRUE(decoded.Ok()) << (decoded.Ok() ? "" : decoded.Error().Describe());
    return decoded.Ok() ? decoded.Value() : std::vector<game::MyStageData>{};
}

long Median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(Soak, TensOfRunsOnOneFolderThroughTheSceneChainLowerNoValueAndKeepTheirSize) {
    TempFolder temp{"bramble-soak"};
    const fs::path data = temp / "D", input = temp / "input.json", report = temp / "r.json";
    // Values the game itself sets back at every start or visit (switches, not progress).
    const std::set<std::string> switches = {"ConsentSet", "FileLoaded", "LevelFileLoaded"};
    std::mt19937 random(20270104);
    const int runs = Runs();
    engine::PreferenceValues before;
    std::vector<game::MyStageData> stagesBefore;
    std::vector<long> resident;
    int finished = 0, failed = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::ofstream(input) << RunInput(run, random).dump();
        RunResult r =
            GameWithUsage("--headless --network none --frames 12000 --pref ShowTutorial=1 --seed " +
                          std::to_string(1000 + run) + " --input '" + input.string() + "' --report '" +
                          report.string() + "' --data-dir '" + data.string() + "'");
        ASSERT_EQ(r.code, 0) << r.errors;
        std::istringstream said(r.errors);
        for (std::string line; std::getline(said, line);) EXPECT_EQ(line.rfind("[info] ", 0), 0u) << line;
        resident.push_back(r.peakResidentKb);

        const json j = json::parse(std::ifstream(report));
        const json& scenes = j["sections"]["scenes"];
        ASSERT_EQ(scenes.back()["scene"], "4. Vizar Ezev Level Scene") << scenes.dump();
        EXPECT_EQ(scenes.back()["frame"], kLevelOpens) << "the menus were clicked through as scripted";
        const json& level = j["sections"]["level"];
        finished += level.value("completionPopUp", false);
        failed += level.value("gameOverPopUp", false);
        EXPECT_TRUE(level.value("completionPopUp", false) || level.value("gameOverPopUp", false))
            << "the run ended at its results";

        // No value lower than before: coins, experience, unlocks, completions.
        const engine::PreferenceValues after = Values(data);
        for (const auto& [key, value] : before) {
            if (switches.count(key) ||
                !(std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value)))
                continue;
            const auto now = after.find(key);
            ASSERT_NE(now, after.end()) << key << " is gone";
            if (key == "Experience") continue;  // a bar that filled starts again one level up
            EXPECT_GE(Number(now->second), Number(value)) << key;
        }
        if (before.count("ExperienceLevel") &&
            Number(after.at("ExperienceLevel")) == Number(before.at("ExperienceLevel"))) {
            EXPECT_GE(Number(after.at("Experience")), Number(before.at("Experience")));
        }
        EXPECT_GT(Number(after.at("TotalCoins")),
                  before.count("TotalCoins") ? Number(before.at("TotalCoins")) : 0)
            << "every run brings coins";
        const std::vector<game::MyStageData> stages = Stages(data);
        ASSERT_EQ(stages.size(), 2u);
        for (size_t s = 0; s < stagesBefore.size(); ++s) {
            EXPECT_GE(stages[s].currentStageActive, stagesBefore[s].currentStageActive);
            for (size_t l = 0; l < stages[s].numberOfStarsObtainedInEachLevel.size(); ++l) {
                EXPECT_GE(stages[s].numberOfStarsObtainedInEachLevel[l],
                          stagesBefore[s].numberOfStarsObtainedInEachLevel[l]);
                EXPECT_GE(stages[s].isYellowHoneyPotsFoundInEachLevel[l],
                          stagesBefore[s].isYellowHoneyPotsFoundInEachLevel[l]);
                EXPECT_GE(stages[s].isBlueHoneyPotsFoundInEachLevel[l],
                          stagesBefore[s].isBlueHoneyPotsFoundInEachLevel[l]);
                EXPECT_GE(stages[s].isRedHoneyPotsFoundInEachLevel[l],
                          stagesBefore[s].isRedHoneyPotsFoundInEachLevel[l]);
            }
        }
        before = after;
        stagesBefore = stages;
    }
    EXPECT_GT(finished, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(Number(before.at("ExperienceLevel")), 0) << "the runs levelled up";

    // Flat: the last runs take what the first ones took (the store, the save file and the log grow
    // by nothing that a run reads whole).
    const size_t third = std::max<size_t>(1, resident.size() / 3);
    const long first = Median({resident.begin(), resident.begin() + static_cast<long>(third)});
    const long last = Median({resident.end() - static_cast<long>(third), resident.end()});
    std::printf(
        "soak: %d runs (%d finished, %d failed), %lld coins, experience level %lld; peak resident size "
        "first %ld KB, last %ld KB\n",
        runs, finished, failed, static_cast<long long>(Number(before.at("TotalCoins"))),
        static_cast<long long>(Number(before.at("ExperienceLevel"))), resident.front(), resident.back());
    EXPECT_LE(last, first + first / 10) << "first runs " << first << " KB, last runs " << last << " KB";
}

}  // namespace
