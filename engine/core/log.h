#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// The game's log: every line goes to the log file once one is opened; standard error shows the
/// warnings and errors (every line with SetTerminalLevel(LogLevel::Info), as --verbose asks; in the
/// browser, whose console is the only log, every line by default). Tests may capture lines to
/// check what was said.
///
/// The file is written through at every line (a crash loses nothing said before it) and kept to
/// a bounded size: once it grows past `kMaxFileBytes`, only its last `kKeptFileBytes` are kept.
class Log {
  public:
    /// The log file never grows much past this many bytes.
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;
    /// How much of its end a log file that grew past the bound keeps.
    static constexpr std::uintmax_t kKeptFileBytes = 64 * 1024;

    /// Appends every later line to `path` (the data folder's log), first cutting a file grown past
    /// the bound down to its last lines; returns false if it cannot be opened.
    static bool OpenFile(const std::filesystem::path& path);
    /// Closes the log file; later lines go to standard error only.
    static void CloseFile();
    /// Writes one line at `level`.
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    /// Silences standard error (the file and captures still get every line); for benchmarks.
    static void SetQuiet(bool quiet);
    /// The least level standard error shows (the file and captures get every line).
    static void SetTerminalLevel(LogLevel least);
    static LogLevel TerminalLevel();

    /// Starts keeping every line in memory, for tests; clears what was kept before.
    static void BeginCapture();
    /// The lines kept since BeginCapture, as written (without the level prefix).
    static const std::vector<std::string>& Captured();
    /// True if a captured line equals `text` exactly.
    static bool Saw(std::string_view text);
    /// True if a captured line contains `part`.
    static bool SawPart(std::string_view part);
    /// Stops keeping lines.
    static void EndCapture();
};

}  // namespace engine
