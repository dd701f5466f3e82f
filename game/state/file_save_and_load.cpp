#include "game/state/file_save_and_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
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
        if (v.size() < Levels()) v.resize(Levels());
    };
    grow(r.numberOfStarsObtainedInEachLevel);
    grow(r.isAllHoneyPotsFoundInEachLevel);
    grow(r.isYellowHoneyPotsFoundInEachLevel);
    grow(r.isBlueHoneyPotsFoundInEachLevel);
    grow(r.isRedHoneyPotsFoundInEachLevel);
}

std::string Errno() {
    return std::strerror(errno);
}

/// Writes `bytes` to a temporary file beside `file`, flushes it to disk and renames it over
/// `file`, so a crash leaves the old file or the new one, never a mix.
bool WriteWhole(const fs::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    fs::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp.string() + ": " + Errno();
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + temp.string() + ": " + Errno();
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot flush " + temp.string() + ": " + Errno();
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file.string() + ": " + Errno();
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

void FileSaveAndLoad::Awake() {
    instance = SelfRef<FileSaveAndLoad>();
}

void FileSaveAndLoad::CreatPath() {
    savingFileName = "BrambleDashSaveData";
    pathName = (engine::Device::PersistentDataPath() / (savingFileName + ".dat")).string();
    Log::Info("Saving Path Name = " + pathName);
}

void FileSaveAndLoad::InitilizeArray() {
    myStageData.assign(GameManager::StageCount(), MyStageData(Levels()));
}

fs::path FileSaveAndLoad::AsideName(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path aside = file;
        aside += ".unreadable-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(aside, ec)) return aside;
    }
}

FileSaveAndLoad::ReadResult FileSaveAndLoad::ReadFile() {
    std::error_code ec;
    if (!fs::exists(pathName, ec)) return ReadResult::Missing;
    std::ifstream in(pathName, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!in) {
        problem = "cannot be opened";
    } else {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) problem = "cannot be read";
    }
    if (problem.empty()) {
        auto decoded = DecodeStageData(bytes);
        if (decoded.Ok()) {
            myStageData = std::move(decoded.Value());
            // Fewer stages than the game has: the missing ones start new, so saves stay in range.
            while (myStageData.size() < GameManager::StageCount()) myStageData.emplace_back(Levels());
            for (auto& r : myStageData) Pad(r);
            return ReadResult::Read;
        }
        problem = decoded.Error().Describe();
    }
    // Keep the damaged file for the player (or support) and go on as on a first run.
    fs::path aside = AsideName(pathName);
    fs::rename(pathName, aside, ec);
    Log::Error("The save file " + pathName + " cannot be read (" + problem + "); it was moved to " +
               (ec ? std::string("(could not be moved: ") + ec.message() + ")" : aside.string()) +
               " and progress starts anew");
    return ReadResult::Unreadable;
}

void FileSaveAndLoad::LoadDataOfStage() {
    CreatPath();
    Log::Info("State is Loading,...");
    if (ReadFile() != ReadResult::Read) {
        engine::Prefs::SetInt(keys::FileLoaded, 0);
        InitilizeArray();
        return;
    }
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
    if (ReadFile() != ReadResult::Read) {
        engine::Prefs::SetInt(keys::LevelFileLoaded, 0);
        return;
    }
    if (objectNumber < 0 || static_cast<size_t>(objectNumber) >= myStageData.size()) {
        Log::Error("LoadDataOfLevel: the save file has no stage " + std::to_string(objectNumber));
        engine::Prefs::SetInt(keys::LevelFileLoaded, 0);
        return;
    }
    const MyStageData& r = myStageData[static_cast<size_t>(objectNumber)];
    GameManager::numOfLevelsUnlocked = r.numberOfLevelsUnlocked;
    auto copy = [](const auto& from, auto& to) {
        size_t n = std::min(from.size(), to.size());
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    };
    copy(r.numberOfStarsObtainedInEachLevel, GameManager::starsObtainedInEachLevel);
    copy(r.isYellowHoneyPotsFoundInEachLevel, GameManager::isYellowHoneyPotFound);
    copy(r.isBlueHoneyPotsFoundInEachLevel, GameManager::isBlueHoneyPotFound);
    copy(r.isRedHoneyPotsFoundInEachLevel, GameManager::isRedHoneyPotFound);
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

    std::string error;
    if (!WriteWhole(pathName, EncodeStageData(myStageData), error))
        Log::Error("The save file was not written, the old one is kept: " + error);
}

BRAMBLE_COMPONENT(FileSaveAndLoad) {
    r.Method("LoadDataOfStage", &FileSaveAndLoad::LoadDataOfStage)
        .Method("LoadDataOfLevel", &FileSaveAndLoad::LoadDataOfLevel)
        .Method("SaveDataOfObject", &FileSaveAndLoad::SaveDataOfObject);
}

}  // namespace game
