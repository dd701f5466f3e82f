#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/options.h"
#include "app/scripted_input.h"

namespace game {
class CharacterControllerScript;
class CharacterScript;
}  // namespace game

namespace app {

/// One touch of a run: pressed at frame `press`, let go at frame `release` (frames of the run,
/// counted from the level's request as `--input` counts them).
struct Touch {
    long long press = 0, release = 0;
    bool operator==(const Touch&) const = default;
};

/// How far a touch of the best run may move with the run still reaching the same outcome
/// (finished, with the same stars and honey pots), in frames; `cap` when it reached the most
/// that was tried.
struct TouchWindow {
    Touch touch;
    int earlier = 0, later = 0, shorter = 0, longer = 0;
};

/// A run the search found, and what the game made of it when it was played again from the start.
struct FoundRun {
    bool found = false;
    int score = 0;              // the results' score (time bonus included)
    int stars = 0;              // stars the results award
    int pots = 0;               // honey pots found
    long long frames = 0;       // frames of the run from the start to a second after its results' buttons
    long long finishFrame = 0;  // the frame the finish strip was crossed
    std::vector<Touch> touches;
    std::vector<ScriptedInput::Event> events;  // in the --input form, tutorial taps included
};

/// What the checker found for one level.
struct LevelVerdict {
    std::string level;  // "S-L"
    std::string error;  // the level could not be played at all (content, start)
    bool finishable = false;
    int referenceScore = 0;  // totalLevelScore of the level
    int potsPlaced = 0;      // honey pots in the map
    float length = 0;        // from the start to the finish strip, in world units
    float furthest = 0;      // the furthest any run got, when none finished
    std::string endedBy;     // how that run ended
    FoundRun bestScore, bestPots;
    // The run a player needs for the best run for pots' stars and honey pots: the fewest touches
    // that keep them (cut down from `neededFrom` touches), each moved towards the middle of its
    // window; `neededError` when it could not be made.
    FoundRun needed;
    size_t neededFrom = 0;
    std::string neededError;
    std::vector<TouchWindow> windows;  // of the needed run
    int windowCap = 0;                 // the most frames tried in each direction
    std::string mapHash;
    double seconds = 0;   // wall time the level took
    long long nodes = 0;  // decision points explored
};

/// Settings of the search (the defaults are what --check-levels uses).
struct SearchSettings {
    int beam = 10;        // decision points kept at each step
    int wideBeam = 30;    // the beam of a second try when no run finished
    int step = 4;         // frames between decisions
    bool taps = false;    // besides held touches, try taps (let go on the next frame)
    int jobs = 2;         // processes simulating at once
    int windowCap = 6;    // frames tried in each direction for a touch's window
    bool windows = true;  // measure the best run's timing windows
    std::uint32_t seed = 0;
};

/// The star thresholds of a reference score: a score above each earns star 1, 2, 3.
struct StarThresholds {
    int one = 0, two = 0, three = 0;
};
StarThresholds ThresholdsFor(int referenceScore);

/// The levels the level scene has ("S-L", in order), read from the scene as the game sets it up
/// for each stage; a stage whose maps repeat another stage's has none of its own.
std::vector<std::string> LevelsOfTheGame(const Options& o, std::string& error);

/// Plays `level` headless from a fresh start (a folder of its own under `workDir`, preferences
/// in memory, the default character and no items) and searches for its best runs.
LevelVerdict CheckLevel(const Options& o, const std::string& level, const SearchSettings& s,
                        const std::string& workDir);

/// The line --check-levels prints for a level.
std::string VerdictLine(const LevelVerdict& v);

/// --check-levels: checks the levels asked for (or all), prints a line each and a summary;
/// 1 when a level cannot be finished (or played), else 0.
int RunCheckLevels(const Options& o);

/// --autoplay: finds the best input of --level and plays it, in a window or headless.
int RunAutoplay(Options o);

/// The run report's level section (an empty object before a level started).
const nlohmann::json& LevelSection();
/// The character script of the controller's character in play, or nullptr.
game::CharacterScript* Character(game::CharacterControllerScript* c);

}  // namespace app
