// Runs the built game as a player's machine or a checker would, for the tests of this folder.
#pragma once

#include <unistd.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct RunResult {
    int code = -1;
    std::string errors;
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
