#pragma once

#include <chrono>

#include "app/options.h"

namespace app {

/// `bramble-dash --bench`: runs the fixed headless workloads in this process and prints one line
/// per figure on standard output: start-up to the main menu's first frame, the densest level's
/// load and simulation speed, frame cost by phase, the next level's load, peak resident size,
/// one preference write and one save. `startedAt` is when main began. Returns the exit code.
int RunBench(Options o, std::chrono::steady_clock::time_point startedAt);

}  // namespace app
