/*
 * Gives each save test its own temporary data folder, preference store and component, and helpers
 * that look at the save file from outside. SetUp resets the static state of the device, the game
 * and the save code, because statics would otherwise carry over between tests in one process.
 * Tests then drive the component through save, and read the result back from disk with Bytes or
 * Saved.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "tests/support/temp_folder.h"

namespace game {

namespace fs = std::filesystem;

/// A save component on a fresh data folder, an in-memory preference store and fresh game-wide state.
class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Device::ResetForTests();
        engine::Device::SetPersistentDataPath(dir);
        // A failed assertion here makes the test framework skip the test body, so no test runs on
        // a store that did not open.
        ASSERT_TRUE(store.Open(":memory:"));
        engine::Prefs::Bind(&store);
        GameManager::ResetToTypeInitialisation();
        FileSaveAndLoad::ResetForTests();
        save = &engine.CreateObject("Save").AddComponent<FileSaveAndLoad>();
    }
    // Unbinds the store before the fixture's members are destroyed, so the global preferences
    // never point at a dead store.
    void TearDown() override { engine::Prefs::Bind(nullptr); }
    fs::path File() const { return dir / "BrambleDashSaveData.dat"; }
    // Gives an empty vector when the file is missing or cannot be opened.
    std::vector<std::uint8_t> Bytes() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<MyStageData> Saved() const {
        auto d = DecodeStageData(Bytes());
        EXPECT_TRUE(d.Ok());
        return d.Ok() ? d.Value() : std::vector<MyStageData>{};
    }
    void WriteFile(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(File(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The first run as the stage selection does it.
    void FirstRun() {
        save->LoadDataOfStage();
        GameManager::isStageActive[0] = true;
        GameManager::totalNumberOfLevelsUnlockedOfEachStage[0] = 1;
        save->SaveDataOfObject(0);
    }

    TempFolder folder{"bramble-save"};
    // Initialised from folder, so it must stay declared after it.
    fs::path dir = folder.folder;
    engine::Engine engine;
    engine::PreferenceStore store;
    FileSaveAndLoad* save = nullptr;
};

}  // namespace game
