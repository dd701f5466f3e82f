#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "app/recording.h"
#include "app/scripted_input.h"
#include "engine/core/engine.h"

namespace engine {
class Renderer;
class InputSystem;
}  // namespace engine

namespace app {

/// Registers every component type of the engine and the game, and the asset loaders.
void RegisterEverything();

/// The engine services of one run (input, physics, tweens, audio, drawing), set up from the
/// command line, plus the scripted input and the screenshot at the end.
class Services {
  public:
    Services(engine::Engine& e, const Options& o);
    /// False if a service could not start (the reason is logged).
    bool ok() const { return ok_; }
    /// Sets up the game-wide state for `--level S-L` and returns the level scene's name.
    std::string PrepareLevel(const std::string& level);
    /// Sets up the game-wide state for `--scene NAME` (a screen past the stage selection finds
    /// the first stage chosen).
    void PrepareScene(const std::string& scene);
    /// Before frame `frame`: feed scripted input; ask for a picture on the last frame.
    void BeforeFrame(long long frame, bool lastFrame);
    /// After frame `frame`: true when a headless run with no frame limit has nothing more to
    /// show (the level's run ended and its popup is up, or the time cap was reached).
    bool RunIsOver(long long frame);
    /// After the loop.
    void AfterRun(long long frames);
    /// Writes the last drawn frame.
    bool Screenshot(const std::string& file);
    /// The scripted input (`--input`, or events the checker adds as it plays).
    ScriptedInput& script() { return script_; }
    /// The recording of this run's input (`--record`).
    Recorder& recorder() { return recorder_; }
    /// The renderer (null if it could not be made).
    engine::Renderer* renderer() const { return renderer_; }

  private:
    // Logs and reports the scene when it changed since the last frame.
    void NoteScene(long long frame);
    // When a level has started since the last frame: notes its map for the recording, and
    // refuses to replay a recording made on another version of the level.
    void NoteLevel();

    engine::Engine& engine_;
    const Options& options_;
    engine::Renderer* renderer_ = nullptr;
    engine::InputSystem* input_ = nullptr;
    ScriptedInput script_;
    Recorder recorder_;
    long long frame_ = 0;
    std::string levelSeen_;
    bool ok_ = true;
    long long popupFrame_ = -1;
    long long readyFrame_ = -1;
    std::string levelName_;
    long long progressFrame_ = 0;
    float bestDistance_ = 0;
    std::string sceneName_;
};

}  // namespace app
