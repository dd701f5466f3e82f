#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

namespace engine {
namespace {

struct LogState {
    // Storage writes log from their worker thread.
    std::mutex mutex;
    std::ofstream file;
    std::filesystem::path path;
    std::uintmax_t fileBytes = 0;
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
    // Built on first use, so logging also works during static initialisation elsewhere.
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

// Cuts the log file at `path` down to its last lines (at most Log::kKeptFileBytes, from the start
// of a line), through a new file renamed over it, so a crash leaves the old log or the cut one.
void KeepLastLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return;
    const std::streamoff size = in.tellg();
    const std::streamoff keep =
        std::min<std::streamoff>(size, static_cast<std::streamoff>(Log::kKeptFileBytes));
    std::string tail(static_cast<std::size_t>(keep), '\0');
    in.seekg(size - keep);
    in.read(tail.data(), static_cast<std::streamsize>(keep));
    tail.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    if (keep < size) {
        const auto lineStart = tail.find('\n');
        tail.erase(0, lineStart == std::string::npos ? tail.size() : lineStart + 1);
    }
    std::filesystem::path temp = path;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "[info] (older lines of the log dropped: it keeps its last " << Log::kKeptFileBytes / 1024
            << " KB)\n"
            << tail;
        if (!out.flush()) return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

// Opens the log file for appending, cut first if it grew past the bound.
void OpenLogFile(LogState& s) {
    s.file.close();
    s.file.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(s.path, ec);
    if (!ec && size > Log::kMaxFileBytes) KeepLastLines(s.path);
    s.file.open(s.path, std::ios::app | std::ios::binary);
    s.fileBytes = std::filesystem::file_size(s.path, ec);
    if (ec) s.fileBytes = 0;
}

}  // namespace

bool Log::OpenFile(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.path = path;
    OpenLogFile(s);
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
        // Through to the file at every line: the last lines before a crash are the ones wanted.
        s.file << Prefix(level) << text << '\n';
        s.file.flush();
        s.fileBytes += std::string_view(Prefix(level)).size() + text.size() + 1;
        if (s.fileBytes > kMaxFileBytes) OpenLogFile(s);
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

// The lines stay until the next BeginCapture, so they can still be searched.
void Log::EndCapture() {
    State().capturing = false;
}

}  // namespace engine
