#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace app {

/// One `--pref KEY=VALUE`: the key and the value in the form its text has (whole number,
/// decimal or text).
struct PrefSetting {
    std::string key;
    std::variant<int, float, std::string> value;
};

/// What the command line asked for.
struct Options {
    bool headless = false;
    std::optional<long long> frames;  // stop after this many frames
    std::string scene;                // open this scene instead of scene 0
    std::string level;                // "S-L": open the level scene on stage S, level L (1-based)
    std::string dataDir;
    std::string contentDir;
    std::string screenshot;
    std::string report;
    std::string fpsLog;     // one line per frame: its time and where it went
    std::string memoryLog;  // one line per scene as it goes: what the caches and the process hold
    int drawEvery = 0;      // headless: also draw every Nth frame (0: only what a screenshot needs)
    std::optional<std::uint32_t> seed;
    std::string input;               // scripted input file
    std::string network;             // none | wifi | carrier; empty: detect
    std::vector<PrefSetting> prefs;  // written to the preference store, in order, before scene 0
    bool bench = false;              // run the fixed headless workloads and print their figures
    bool progressNotKept = false;    // the data folder does not outlive this run (the browser build)
    bool help = false;
    bool verbose = false;  // every log line on standard error, not only warnings and errors

    // The level checker (--check-levels) and replays.
    bool checkLevels = false;            // play levels with a search over touches and report
    std::vector<std::string> checkList;  // the levels to check ("S-L"); empty: every level
    std::string bestInputs;              // folder for the best inputs the checker found
    int jobs = 0;                        // processes simulating at once; 0: the machine's cores, at most 4
    std::string record;                  // write the run's input, seed and level hashes here
    bool autoplay = false;               // play --level with the checker's best input
    // The checker's measure by hand: tries per spread (0: the default), the spreads of a press
    // in milliseconds (empty: the default), holds made longer by lo to hi (a share; unset: the
    // default), presses strayed on the frame clock instead of by what is on screen.
    int tries = 0;
    std::vector<double> spreadsMs;
    std::optional<std::pair<double, double>> holdLonger;
    bool byClock = false;

    // Set by the program itself, not by a flag.
    bool prefsInMemory = false;   // the preference store lives in memory (the checker's throwaway runs)
    bool fixedFrameTime = false;  // 1/60 s per frame in a window too, so input by frame replays exactly
};

/// The result of parsing: options, or the message for a bad command line (exit code 2).
struct ParseResult {
    Options options;
    std::string error;
};

/// True for a level the game has, as "S-L" with a stage of 1-2 and a level of 1-10 (`--level`).
bool ValidLevel(const std::string& level);

/// Parses argv (without the program name).
ParseResult ParseOptions(const std::vector<std::string>& args);

/// Reads "KEY=VALUE" into `out`: "12" or "-3" an int, "0.5" or "1e3" a float, anything else a
/// string. False (with `error` set) for an empty key or no '='.
bool ParsePrefSetting(const std::string& text, PrefSetting& out, std::string& error);

/// The text printed by --help.
std::string HelpText();

}  // namespace app
