#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/scripted_input.h"

namespace engine {
class InputSystem;
}

namespace app {

/// A 64-bit FNV-1a hash of `bytes` as 16 hexadecimal digits: enough to tell a changed file.
std::string HashText(std::string_view bytes);

/// The hash of everything in the content folder (scenes, templates, maps, art, sounds), by
/// relative path and bytes, so any change of the game's content changes it.
std::string ContentHash(const std::filesystem::path& contentDir);

/// The level being played ("S-L") and the hash of its map as the game built it (the Tiled map
/// converted, with its tiles and objects); both empty when no level map is active.
struct LevelMap {
    std::string level;
    std::string mapName;
    std::string hash;
};
LevelMap ActiveLevelMap();

/// What a run's input becomes with `--record`: the events as the input system applied them, by
/// frame, in the `--input` form; the seed; the levels played with their map hashes; the content
/// hash.
class Recorder {
  public:
    /// Starts listening to `input`; `frame` is read for each event's frame number.
    void Attach(engine::InputSystem& input, const long long* frame);
    /// Notes the level that started (once per level name).
    void NoteLevel(const LevelMap& map);
    /// Adds a quit at `frame` (the window was closed, or the game asked to quit).
    void NoteQuit(long long frame);
    /// Writes the recording; false with `error` when the file cannot be written.
    bool Write(const std::string& file, std::uint32_t seed, const std::string& start,
               const std::string& contentHash, std::string& error) const;

  private:
    const long long* frame_ = nullptr;
    std::vector<ScriptedInput::Event> events_;
    std::map<std::string, std::string> levels_;
    bool quit_ = false;
};

/// Writes `events` as a recording for level `level` (the checker's best inputs, --autoplay).
bool WriteRecording(const std::string& file, const std::vector<ScriptedInput::Event>& events,
                    std::uint32_t seed, const std::string& level, const std::string& mapHash,
                    const std::string& contentHash, const nlohmann::json& extra, std::string& error);

}  // namespace app
