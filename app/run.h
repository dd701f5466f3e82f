#pragma once

#include <chrono>
#include <cstdio>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/engine.h"
#include "engine/core/frame_phases.h"
#include "engine/prefs/preference_store.h"

namespace app {

/// One run of the game: set up by Start, then one Frame per frame until it returns false, then
/// Finish. It outlives main in the browser, where the page calls the frames.
class Run {
  public:
    /// `o.contentDir` must name the content folder; `startedAt` is when the process began (main's
    /// first line), from which the first frame on screen is timed.
    explicit Run(Options o,
                 std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now())
        : o_(std::move(o)), startedAt_(startedAt) {}

    /// Sets everything up and opens the first scene; 0 when the frame loop may start, else the
    /// exit code.
    int Start();
    /// One frame of the loop; false once the loop is over.
    bool Frame();
    /// After the loop: screenshot, report, teardown; sets the exit code.
    void Finish() { exitCode_ = Teardown(); }
    /// The exit code: 0 until Finish has run and while all went well.
    int exitCode() const { return exitCode_; }
    /// The run report so far (the browser page reads it).
    nlohmann::json ReportSoFar() const;

    /// The engine, once Start has made it (the bench drives it frame by frame).
    engine::Engine& engine() { return *e_; }
    /// The services, once Start has made them.
    Services& services() { return *services_; }
    /// Frames run so far (the number of the next frame).
    long long frames() const { return frames_; }

  private:
    int Teardown();
    // Says in the log how long after start the first frame was on screen.
    void LogFirstFrame() const;
    // Opens the --fps-log file and writes its header; false (logged) if it cannot be written.
    bool OpenFpsLog();
    // One line of the --fps-log file for the frame that just ran.
    void LogFrame(double intervalMs, double workMs);

    Options o_;
    engine::PreferenceStore store_;
    std::unique_ptr<engine::Engine> e_;
    std::unique_ptr<Services> services_;
    long long frames_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
    std::string start_;        // where the run started: "level S-L" or "scene NAME"
    std::string contentHash_;  // of the content folder, when recording or replaying a recording
    std::chrono::steady_clock::time_point last_;
    // When the next frame is due in a window (the frame limiter's deadline).
    std::chrono::steady_clock::time_point due_;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> fpsLog_;
    std::unique_ptr<std::FILE, FileCloser> memoryLog_;
    // The caches at the last frame of the scene under way, written when it goes.
    struct MemorySample {
        const void* scene = nullptr;
        std::string name;
        long long frame = 0;
        size_t textures = 0, textureBytes = 0, texts = 0, textBytes = 0, sprites = 0, clips = 0;
        long residentKb = 0;
    } memory_;
    void SampleMemory();
    void WriteMemorySample();
    engine::FramePhases phases_;
    int exitCode_ = 0;
};

}  // namespace app
