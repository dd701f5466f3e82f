#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    // Storage writes log from their worker thread.
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
#ifdef __EMSCRIPTEN__
    LogLevel terminal = LogLevel::Info;
#else
    LogLevel terminal = LogLevel::Warning;
#endif
    bool capturing = false;
    std::vector<std::string> captured;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

}  // namespace

bool Log::OpenFile(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.file.clear();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.quiet && level >= s.terminal) std::cerr << Prefix(level) << text << '\n';
    if (s.file.is_open()) {
        s.file << Prefix(level) << text << '\n';
        s.file.flush();
    }
    if (s.capturing) s.captured.emplace_back(text);
}

void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

void Log::SetTerminalLevel(LogLevel least) {
    std::lock_guard lock(State().mutex);
    State().terminal = least;
}

LogLevel Log::TerminalLevel() {
    std::lock_guard lock(State().mutex);
    return State().terminal;
}

void Log::BeginCapture() {
    State().capturing = true;
    State().captured.clear();
}

const std::vector<std::string>& Log::Captured() {
    return State().captured;
}

bool Log::Saw(std::string_view text) {
    const auto& c = State().captured;
    return std::find(c.begin(), c.end(), text) != c.end();
}

bool Log::SawPart(std::string_view part) {
    const auto& c = State().captured;
    return std::any_of(c.begin(), c.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void Log::EndCapture() {
    State().capturing = false;
}

}  // namespace engine
