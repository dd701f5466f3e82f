#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/state/my_stage_data.h"

namespace game {

/// Owns the stage save file: one record per stage in memory, copied to and from the game-wide
/// state, and the whole file read or written at once. The records are process-wide, so the
/// level scene saves into the records the selection screens loaded.
class FileSaveAndLoad : public engine::Component {
  public:
    /// The save component all callers use: the one created last.
    static inline engine::Ref<FileSaveAndLoad> instance;
    /// The records in memory, index = stage; empty until the first load.
    static inline std::vector<MyStageData> myStageData;

    /// The save file could not be opened for lack of permission: it is left as it is, and for the
    /// rest of the run progress lives in these records only.
    static inline bool keptInMemoryOnly = false;
    /// The last save could not write the file (the old one is kept).
    static inline bool lastSaveFailed = false;

    /// The path whose stale temporary files were already removed in this run.
    static inline std::string staleTempsCheckedFor;

    /// "BrambleDashSaveData", set each time the path is built.
    std::string savingFileName;
    /// The save file's full path, set each time the path is built.
    std::string pathName;
    /// Set by each LoadDataOfStage: the game-wide state now holds saved progress (read from the
    /// file, or the records kept in memory). False sends the caller down the first-run path. Callers
    /// decide from this, not from "FileLoaded", whose write to the preference store may fail.
    bool stageFileLoaded = false;
    /// Set by each LoadDataOfLevel: the stage's per-level values were copied into the game-wide state.
    bool levelFileLoaded = false;

    void Awake() override;

    /// Builds the save file's path in the persistent data folder and logs it.
    void CreatPath();
    /// The save file's name, and its path in the persistent data folder now.
    static constexpr const char* kSavingFileName = "BrambleDashSaveData";
    static std::filesystem::path SaveFilePath();
    /// Replaces the records by new ones, one per stage.
    void InitilizeArray();
    /// Reads the file and copies each stage's open flag and star total into the game-wide
    /// state; "FileLoaded" tells whether there was a readable file.
    void LoadDataOfStage();
    /// Reads the file and copies stage `objectNumber`'s per-level values into the game-wide
    /// state; "LevelFileLoaded" tells whether there was a readable file.
    void LoadDataOfLevel(int objectNumber);
    /// Updates record `objectNumber` from the game-wide state and writes the whole file.
    void SaveDataOfObject(int objectNumber);

    /// The file name a damaged save file is moved to: the first free "<name>.unreadable-N".
    static std::filesystem::path AsideName(const std::filesystem::path& file);
    /// False when progress of this run will not outlive it: the save file may not be opened, or the
    /// last save could not be written. The menus say so on screen.
    static bool SaveFileKeepsProgress() { return !keptInMemoryOnly && !lastSaveFailed; }
    /// False when progress of this run will not outlive it: the save file's state above, a
    /// preference store that cannot be written, or a data folder that is not kept (the browser
    /// could not read its stored copy). What the on-screen notice shows.
    static bool ProgressWillBeKept() {
        return SaveFileKeepsProgress() && engine::Prefs::KeepsProgress() && engine::Device::DataFolderKept();
    }
    /// Forgets the records and the state of the save file, as at the start of a run (tests).
    static void ResetForTests();

  private:
    enum class ReadResult { Missing, Unreadable, Read, InMemory };
    ReadResult ReadFile();
};

}  // namespace game
