#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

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
    std::optional<std::uint32_t> seed;
    std::string input;    // scripted input file
    std::string network;  // none | wifi | carrier; empty: detect
    bool help = false;
};

/// The result of parsing: options, or the message for a bad command line (exit code 2).
struct ParseResult {
    Options options;
    std::string error;
};

/// Parses argv (without the program name).
ParseResult ParseOptions(const std::vector<std::string>& args);

/// The text printed by --help.
std::string HelpText();

}  // namespace app
