#include "game/state/file_save_and_load.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/write_queue.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::Log;

size_t Levels() {
    return GameManager::LevelCount();
}

/// A record as long as the game needs it: arrays of fewer levels are padded (never cut), so
/// every later index of the game-wide state is in range.
void Pad(MyStageData& r) {
    auto grow = [](auto& v) {
        // Added elements are zero: no stars, or a pot not found yet.
        if (v.size() < Levels()) v.resize(Levels());
    };
    grow(r.numberOfStarsObtainedInEachLevel);
    grow(r.isAllHoneyPotsFoundInEachLevel);
    grow(r.isYellowHoneyPotsFoundInEachLevel);
    grow(r.isBlueHoneyPotsFoundInEachLevel);
    grow(r.isRedHoneyPotsFoundInEachLevel);
}

/// Per-level stars outside 0..3 come from a damaged or edited file; they would break every sum.
void ClampStars(MyStageData& r) {
    for (auto& stars : r.numberOfStarsObtainedInEachLevel) stars = std::clamp(stars, 0, 3);
}

}  // namespace

void FileSaveAndLoad::Awake() {
    // A later component takes over from an earlier one without losing progress, since the records
    // are static.
    instance = SelfRef<FileSaveAndLoad>();
}

fs::path FileSaveAndLoad::SaveFilePath() {
    return engine::Device::PersistentDataPath() / (std::string(kSavingFileName) + ".dat");
}

void FileSaveAndLoad::CreatPath() {
    savingFileName = kSavingFileName;
    pathName = SaveFilePath().string();
    Log::Info("Saving Path Name = " + pathName);
}

void FileSaveAndLoad::InitilizeArray() {
    // Whatever the records held before is dropped, so this fits only when there is no progress to
    // keep.
    myStageData.assign(GameManager::StageCount(), MyStageData(Levels()));
}

fs::path FileSaveAndLoad::AsideName(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path aside = file;
        aside += ".unreadable-" + std::to_string(n);
        std::error_code ec;
        // The status is that of the name itself, so even a link to nothing counts as taken. With
        // "-1" and "-2" present the result ends in "-3".
        if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
    }
}

void FileSaveAndLoad::ResetForTests() {
    myStageData.clear();
    keptInMemoryOnly = false;
    lastSaveFailed = false;
    staleTempsCheckedFor.clear();
}

FileSaveAndLoad::ReadResult FileSaveAndLoad::ReadFile() {
    // A save on its way to the disk is finished first: the file read is the newest written.
    engine::WriteQueue::Shared().Drain();
    if (staleTempsCheckedFor != pathName) {
        staleTempsCheckedFor = pathName;
        if (int removed = RemoveStaleSaveTemps(pathName))
            Log::Info("Removed " + std::to_string(removed) + " temporary file(s) of an interrupted save");
    }
    // Once the file could not be opened, the run goes on with the records it has.
    if (keptInMemoryOnly) return myStageData.empty() ? ReadResult::Missing : ReadResult::InMemory;

    SaveFileBytes file = ReadSaveFile(pathName);
    if (file.outcome == SaveFileRead::Missing) return ReadResult::Missing;
    if (file.outcome == SaveFileRead::NotPermitted) {
        // Not damage: the player's progress is there, so it is neither moved nor overwritten.
        keptInMemoryOnly = true;
        Log::Error("The save file " + pathName + " cannot be opened (" + file.problem +
                   "); it is left as it is and progress will not be kept");
        return myStageData.empty() ? ReadResult::Missing : ReadResult::InMemory;
    }
    std::string problem = file.problem;
    if (file.outcome == SaveFileRead::Read) {
        auto decoded = DecodeStageData(file.bytes);
        if (decoded.Ok()) {
            myStageData = std::move(decoded.Value());
            // Fewer stages than the game has: the missing ones start new, so saves stay in range.
            while (myStageData.size() < GameManager::StageCount()) myStageData.emplace_back(Levels());
            for (auto& r : myStageData) {
                Pad(r);
                ClampStars(r);
            }
            return ReadResult::Read;
        }
        problem = decoded.Error().Describe();
    }
    // Keep the damaged file for the player (or support) and go on as on a first run.
    fs::path aside = AsideName(pathName);
    std::error_code ec;
    fs::rename(pathName, aside, ec);
    if (ec) {
        // What could not be kept aside must not be saved over either.
        keptInMemoryOnly = true;
        Log::Error("The save file " + pathName + " cannot be read (" + problem +
                   ") and could not be moved aside (" + ec.message() + "); progress will not be kept");
    } else {
        Log::Error("The save file " + pathName + " cannot be read (" + problem + "); it was moved to " +
                   aside.string() + " and progress starts anew");
    }
    return ReadResult::Unreadable;
}

void FileSaveAndLoad::LoadDataOfStage() {
    CreatPath();
    Log::Info("State is Loading,...");
    const ReadResult read = ReadFile();
    stageFileLoaded = read == ReadResult::Read || read == ReadResult::InMemory;
    if (!stageFileLoaded) {
        engine::Prefs::SetInt(keys::FileLoaded, 0);
        // New records let a following SaveDataOfObject write a complete first file, as the
        // first-run path does for stage 0.
        InitilizeArray();
        return;
    }
    // The file may hold more stages than the game-wide arrays, so the shorter length sets the
    // limit.
    size_t n = std::min(myStageData.size(), GameManager::isStageActive.size());
    for (size_t i = 0; i < n; ++i) {
        GameManager::isStageActive[i] = myStageData[i].currentStageActive;
        if (i < GameManager::totalNumberOfStars.size())
            GameManager::totalNumberOfStars[i] = myStageData[i].numberOfStars;
    }
    engine::Prefs::SetInt(keys::FileLoaded, 1);
}

void FileSaveAndLoad::LoadDataOfLevel(int objectNumber) {
    CreatPath();
    Log::Info("State is Loading,...");
    // Cleared first, so each early return below leaves it false.
    levelFileLoaded = false;
    const ReadResult read = ReadFile();
    if (read != ReadResult::Read && read != ReadResult::InMemory) {
        engine::Prefs::SetInt(keys::LevelFileLoaded, 0);
        return;
    }
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (objectNumber < 0 || static_cast<size_t>(objectNumber) >= myStageData.size()) {
        Log::Error("LoadDataOfLevel: the save file has no stage " + std::to_string(objectNumber));
        engine::Prefs::SetInt(keys::LevelFileLoaded, 0);
        return;
    }
    const MyStageData& r = myStageData[static_cast<size_t>(objectNumber)];
    GameManager::numOfLevelsUnlocked = r.numberOfLevelsUnlocked;
    auto copy = [](const auto& from, auto& to) {
        // Only the common length is copied; elements of the target beyond it keep their old
        // values.
        size_t n = std::min(from.size(), to.size());
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    };
    copy(r.numberOfStarsObtainedInEachLevel, GameManager::starsObtainedInEachLevel);
    copy(r.isYellowHoneyPotsFoundInEachLevel, GameManager::isYellowHoneyPotFound);
    copy(r.isBlueHoneyPotsFoundInEachLevel, GameManager::isBlueHoneyPotFound);
    copy(r.isRedHoneyPotsFoundInEachLevel, GameManager::isRedHoneyPotFound);
    levelFileLoaded = true;
    engine::Prefs::SetInt(keys::LevelFileLoaded, 1);
}

void FileSaveAndLoad::SaveDataOfObject(int objectNumber) {
    CreatPath();
    Log::Info("State is Saving,...");
    if (myStageData.empty()) InitilizeArray();  // a save before any load starts from new records
    if (objectNumber < 0 || static_cast<size_t>(objectNumber) >= myStageData.size()) {
        Log::Error("SaveDataOfObject: there is no stage " + std::to_string(objectNumber));
        return;
    }
    const auto s = static_cast<size_t>(objectNumber);
    MyStageData& r = myStageData[s];
    Pad(r);
    if (s < GameManager::isStageActive.size()) r.currentStageActive = GameManager::isStageActive[s];
    if (s < GameManager::totalNumberOfLevelsUnlockedOfEachStage.size())
        r.numberOfLevelsUnlocked = GameManager::totalNumberOfLevelsUnlockedOfEachStage[s];

    const int level = GameManager::currentlevelNum;
    if (level >= 0 && static_cast<size_t>(level) < r.numberOfStarsObtainedInEachLevel.size()) {
        const auto L = static_cast<size_t>(level);
        // Stars: the best of all runs.
        if (GameManager::starsObtainedInLevel > r.numberOfStarsObtainedInEachLevel[L]) {
            r.numberOfStarsObtainedInEachLevel[L] = GameManager::starsObtainedInLevel;
            GameManager::starsObtainedInLevel = 0;
        }
        // Honey pots: once found, found for good.
        if (!r.isYellowHoneyPotsFoundInEachLevel[L])
            r.isYellowHoneyPotsFoundInEachLevel[L] = GameManager::yellowHoneyPotFoundInLevel;
        if (!r.isBlueHoneyPotsFoundInEachLevel[L])
            r.isBlueHoneyPotsFoundInEachLevel[L] = GameManager::blueHoneyPotFoundInLevel;
        if (!r.isRedHoneyPotsFoundInEachLevel[L])
            r.isRedHoneyPotsFoundInEachLevel[L] = GameManager::redHoneyPotFoundInLevel;
    }
    GameManager::yellowHoneyPotFoundInLevel = false;
    GameManager::blueHoneyPotFoundInLevel = false;
    GameManager::redHoneyPotFoundInLevel = false;

    int sum = 0;
    for (size_t i = 0; i < Levels() && i < r.numberOfStarsObtainedInEachLevel.size(); ++i)
        sum += r.numberOfStarsObtainedInEachLevel[i];
    r.numberOfStars = sum;

    if (keptInMemoryOnly) {
        Log::Warning("The save file " + pathName + " is not written: progress will not be kept");
        return;
    }
    // Written by the storage queue: in a window the frame goes on while the file is flushed. A save
    // still queued when the next one comes is replaced by it; the outcome is noted when the write
    // is done (at once when the queue is not in the background).
    engine::WriteQueue::Shared().Post(
        "save " + pathName,
        [file = pathName, bytes = EncodeStageData(myStageData)]() -> engine::WriteQueue::Completion {
            std::string error;
            const bool written = WriteSaveFile(file, bytes, error);
            return [written, error] {
                lastSaveFailed = !written;
                if (!written) Log::Error("The save file was not written, the old one is kept: " + error);
            };
        });
}

BRAMBLE_COMPONENT(FileSaveAndLoad) {
    r.Method("LoadDataOfStage", &FileSaveAndLoad::LoadDataOfStage)
        .Method("LoadDataOfLevel", &FileSaveAndLoad::LoadDataOfLevel)
        .Method("SaveDataOfObject", &FileSaveAndLoad::SaveDataOfObject);
}

}  // namespace game
