#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/serialization/nrbf_result.h"

namespace game {

/// One stage's record in the save file: whether the stage is open, its star total, and per level
/// the best stars and the honey pots ever found. The fields are in the file's order.
struct MyStageData {
    /// The levels a new record has room for.
    static constexpr std::size_t defaultLevelCount = 10;

    /// The stage is open.
    bool currentStageActive = false;
    /// The sum of numberOfStarsObtainedInEachLevel.
    std::int32_t numberOfStars = 0;
    /// The stage's unlocked level count at the time of the save.
    std::int32_t numberOfLevelsUnlocked = 0;
    /// Best star count of each level.
    std::vector<std::int32_t> numberOfStarsObtainedInEachLevel;
    /// Kept in the file for each level; nothing sets it.
    std::vector<bool> isAllHoneyPotsFoundInEachLevel;
    /// The level's yellow honey pot has been found at least once.
    std::vector<bool> isYellowHoneyPotsFoundInEachLevel;
    /// The level's blue honey pot has been found at least once.
    std::vector<bool> isBlueHoneyPotsFoundInEachLevel;
    /// The level's red honey pot has been found at least once.
    std::vector<bool> isRedHoneyPotsFoundInEachLevel;

    /// A new record: closed, no stars, every per-level array `levelCount` long and all 0 or false.
    explicit MyStageData(std::size_t levelCount = defaultLevelCount);

    bool operator==(const MyStageData&) const = default;
};

/// The class name that the save file gives the record.
inline constexpr std::string_view stageDataClassName = "FileSaveAndLoad+MyStageData";
/// The library name that this game writes for the record's class.
inline constexpr std::string_view stageDataLibraryName =
    "BrambleDash, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The bytes of a save file holding `stages`, one record per stage in index order.
std::vector<std::uint8_t> EncodeStageData(const std::vector<MyStageData>& stages);

/// The records in the bytes of a save file, as many as it holds, each array as long as it is in the
/// file. Fails when the bytes are not a stream, the root is not an array of the record class, a
/// record is null, or a member is missing, extra or of another type. Any library name is accepted.
engine::NrbfResult<std::vector<MyStageData>> DecodeStageData(std::span<const std::uint8_t> bytes);

}  // namespace game
