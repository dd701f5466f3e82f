#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace engine {
class Animator;
}

namespace game {

class CharacterControllerScript;

/// The player's best finished run of a level, kept to race against: where the character was,
/// which animation it played and the score it had, sampled through the run, and the touches
/// that made it, by physics step.
struct GhostTrack {
    std::string level;                ///< "S-L"
    std::string mapHash;              ///< the hash of the level's map when the run was made
    std::string character;            ///< the character's name
    int score = 0;                    ///< the run's final score
    std::vector<std::string> states;  ///< animation state names the samples refer to
    struct Sample {
        float time = 0;  ///< game seconds since the run began
        float x = 0, y = 0, scaleX = 1, scaleY = 1;
        int state = 0;    ///< index into states
        float phase = 0;  ///< normalised time in that state
        int score = 0;    ///< the score at that moment
    };
    std::vector<Sample> samples;
    struct Touch {
        long long step = 0;  ///< physics steps since the run began
        bool down = true;
    };
    std::vector<Touch> touches;
    /// The random source's state as the level was set up, so a play-back sets it up alike.
    std::string randomState;

    nlohmann::json ToJson() const;
    /// Reads a track; false with `error` when the description is not one.
    static bool FromJson(const nlohmann::json& j, GhostTrack& out, std::string& error);
    /// The sample at `time`, between the two nearest (the last one after the end).
    Sample At(float time) const;
};

/// Races the player against their best run of the level and keeps a better one.
///
/// - Each run is sampled as it goes; when it finishes with a higher score than the kept one (or
///   none is kept, or the kept one was made on another version of the map), it replaces it in
///   the data folder's "Ghosts" folder, one file per level.
/// - On a level that has a kept run, and while the player has not switched the ghost off in the
///   settings, a translucent copy of the character runs it from the same start, drawn under the
///   player, with no body and no collider, so it touches nothing; the HUD shows its score.
///
/// - The level selection can play the kept run back: the level starts as it did (the random
///   source as it was, the touches at the same physics steps), the player's own touches do
///   nothing, and at its end the screen goes back to the level selection with nothing kept.
///
/// It draws the ghost from the recorded positions rather than simulating a second character:
/// that costs one lookup and a few transforms a frame, and it can never drift from the run it
/// shows, whatever the player's upgrades are now.
class GhostRun : public engine::Component {
  public:
    /// The ghost's colour and opacity.
    float alpha = 0.42f;
    /// How far below the player's parts the ghost's parts are drawn.
    int sortingOrderOffset = -40;
    /// Seconds between samples of a run.
    float sampleInterval = 1.0f / 30.0f;

    /// The level is about to be set up on the map object `levelObject`: notes the random
    /// source's state (or, for a play-back, puts back the kept run's).
    void LevelStarting(const std::string& levelObject);
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

    /// The level finished with `score`: keeps the run if it is the best one.
    void RunFinished(int score);
    /// The run failed: nothing of it is kept.
    void RunFailed();
    /// The player touched (or let go) during the run.
    void NoteTouch(bool down);

    /// True while the kept run is being played back instead of the player's touches.
    bool playingBack() const { return playback_; }
    /// True once a ghost is running in this level.
    bool ghostShown() const { return ghostObject_ != nullptr; }
    /// The ghost object (its parts are the character's, translucent), or nullptr.
    engine::GameObject* ghostObject() const { return ghostObject_.get(); }
    /// The kept run of this level, as loaded at its start.
    const GhostTrack* keptRun() const { return kept_ ? &keptTrack_ : nullptr; }
    /// The run being recorded.
    const GhostTrack& recording() const { return recording_; }

    /// Where a level's best run is kept: "<data folder>/Ghosts/<S-L>.json".
    static std::filesystem::path FileFor(const std::string& level);
    /// Reads the kept run of `level` if it was made on the map with `mapHash`; a file of another
    /// map is removed (it can never be raced again) and nothing is returned.
    static bool LoadKept(const std::string& level, const std::string& mapHash, GhostTrack& out);

  private:
    // The level's controller, looked up once.
    CharacterControllerScript* Controller();
    void BeginRun(CharacterControllerScript& controller);
    void BuildGhost(engine::GameObject& character);
    void Sample(const CharacterControllerScript& controller);
    void MoveGhost(float time);
    void ApplyOption();
    void EndPlayback();
    engine::Task LeaveAfterPlayback();

    bool begun_ = false, ended_ = false;
    double startTime_ = 0, lastSample_ = -1;
    long long steps_ = 0;
    GhostTrack recording_, keptTrack_;
    bool kept_ = false, playback_ = false;
    size_t nextTouch_ = 0;
    engine::Ref<CharacterControllerScript> controller_;
    engine::Ref<engine::GameObject> character_, ghostObject_;
    engine::Ref<engine::Animator> characterAnim_, ghostAnim_;
    int seenChanges_ = -1;
    bool optionOn_ = true;
};

}  // namespace game
