// Runs the built game as a player's machine or a checker would, for the tests of this folder.
#pragma once

#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct RunResult {
    int code = -1;
    std::string errors;
    long peakResidentKb = 0;  // the run's peak resident size (GameWithUsage only)
};

/// Runs the game with `args`, capturing standard error.
inline RunResult Game(const std::string& args) {
    namespace fs = std::filesystem;
    fs::path errFile = fs::temp_directory_path() / ("bramble-err-" + std::to_string(::getpid()));
    std::string cmd =
        std::string("'") + BRAMBLE_EXE + "' " + args + " 2>'" + errFile.string() + "' >/dev/null";
    RunResult r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    return r;
}

/// Runs the game with `args` as Game does, and also notes its peak resident size.
inline RunResult GameWithUsage(const std::string& args) {
    namespace fs = std::filesystem;
    fs::path errFile = fs::temp_directory_path() / ("bramble-err-" + std::to_string(::getpid()));
    // The shell becomes the game (exec), so the usage waited for is the game's own.
    std::string cmd =
        std::string("exec '") + BRAMBLE_EXE + "' " + args + " 2>'" + errFile.string() + "' >/dev/null";
    RunResult r;
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.peakResidentKb = usage.ru_maxrss;
    }
    std::ifstream in(errFile);
    r.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    return r;
}
