/*
 * Turns a run's input into a JSON recording that can be replayed, and computes the hashes that
 * tell whether content or a level map has changed since. Recorder collects events through a
 * callback on the input system, then Write puts them after a header of seed, start, level hashes
 * and content hash. WriteRecording builds the same header for events that come from elsewhere, and
 * both end in one shared file writer. Attach has to come before the input that is to be kept, and
 * Write after the run.
 */
#include "app/recording.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/run_report.h"
#include "engine/input/input_system.h"
#include "game/level/character_controller_script.h"
#include "game/level/level_map_hash.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The state carries over between Add calls, so pieces added in turn hash like one joined text.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void Add(std::string_view bytes) {
        for (char c : bytes) {
            // Without the cast, a byte of 0x80 or more could sign-extend where char is signed and
            // flip the upper bits too, giving another hash on another platform.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    }
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        return text;
    }
};

}  // namespace

std::string HashText(std::string_view bytes) {
    return game::HashText(bytes);
}

std::string ContentHash(const fs::path& contentDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), contentDir, ec));
    // Directory iteration has no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    Fnv f;
    for (const fs::path& rel : files) {
        f.Add(rel.generic_string());
        // The zero byte keeps name and contents apart: file "a" holding "bc" and file "ab" holding
        // "c" would otherwise add the same bytes. The explicit length is needed, as a view made
        // from "\0" alone is empty.
        f.Add(std::string_view("\0", 1));
        // A file too large to read counts by its name alone (it is refused when the game loads it).
        std::string bytes, error;
        engine::ReadFileCapped(contentDir / rel, bytes, error);
        f.Add(bytes);
    }
    return f.Hex();
}

LevelMap ActiveLevelMap() {
    LevelMap out;
    if (!engine::Engine::Exists()) return out;
    auto* controller = game::CharacterControllerScript::Find();
    if (!controller || !controller->levelMapObject) return out;
    const auto& sections = engine::RunReport::Sections();
    if (auto level = sections.find("level"); level != sections.end())
        out.level = level->value("level", std::string());
    const game::LevelMapHash map = game::HashOfLevelMap(controller->levelMapObject->name);
    out.mapName = map.mapName;
    out.hash = map.hash;
    return out;
}

void Recorder::Attach(engine::InputSystem& input, const long long* frame) {
    frame_ = frame;
    // The callback holds this Recorder and the frame pointer, so both must stay in place while
    // input is applied. The frame number is read as each event arrives.
    input.onApplied = [this](const engine::InputSystem::Applied& a) {
        using Kind = engine::InputEventKind;
        ScriptedInput::Event e;
        e.frame = frame_ ? *frame_ : 0;
        e.kind = a.kind;
        switch (a.kind) {
            case Kind::PointerDown:
            case Kind::PointerUp:
                if (a.id != 0) return;  // the right and middle buttons do nothing in the game
                e.hasPosition = true;
                break;
            case Kind::PointerMove:
                e.hasPosition = true;
                break;
            case Kind::FingerDown:
            case Kind::FingerMove:
            case Kind::FingerUp:
                e.hasPosition = true;
                e.finger = a.id;
                break;
            case Kind::KeyDown:
            case Kind::KeyUp:
                if (!ScriptedInput::KeyHasName(a.key)) return;  // keys the game does not read
                e.key = a.key;
                break;
            case Kind::Quit:
                // Keeps NoteQuit, which Run::Frame calls for the same quit, from adding a second
                // one.
                quit_ = true;
                break;
            case Kind::Focus:
            case Kind::Background:
                e.on = a.on;
                break;
        }
        e.x = a.x;
        e.y = a.y;
        events_.push_back(e);
    };
}

void Recorder::NoteLevel(const LevelMap& map) {
    // The first hash noted for a level stays; a retry of the level changes nothing.
    if (!map.level.empty() && !levels_.count(map.level)) levels_[map.level] = map.hash;
}

void Recorder::NoteQuit(long long frame) {
    if (quit_) return;
    ScriptedInput::Event e;
    e.frame = frame;
    e.kind = engine::InputEventKind::Quit;
    events_.push_back(e);
    quit_ = true;
}

namespace {

// Writes a recording: its header `j` with the events under "events".
bool WriteRecordingFile(const std::string& file, nlohmann::json j,
                        const std::vector<ScriptedInput::Event>& events, std::string& error) {
    j["events"] = nlohmann::json::array();
    for (const auto& e : events) j["events"].push_back(ScriptedInput::ToJson(e));
    std::ofstream out(file);
    out << j.dump(1) << '\n';
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out) {
        error = "cannot write the recording " + file;
        return false;
    }
    return true;
}

}  // namespace

bool Recorder::Write(const std::string& file, std::uint32_t seed, const std::string& start,
                     const std::string& contentHash, std::string& error) const {
    nlohmann::json j;
    j["seed"] = seed;
    j["start"] = start;
    j["levels"] = levels_;
    j["content"] = contentHash;
    return WriteRecordingFile(file, std::move(j), events_, error);
}

bool WriteRecording(const std::string& file, const std::vector<ScriptedInput::Event>& events,
                    std::uint32_t seed, const std::string& level, const std::string& mapHash,
                    const std::string& contentHash, const nlohmann::json& extra, std::string& error) {
    // Extra fields go in first, so the fields set below win over equal keys; anything but an
    // object is dropped.
    nlohmann::json j = extra.is_object() ? extra : nlohmann::json::object();
    j["seed"] = seed;
    // Run::Start cuts the six characters of "level " off again, so "level 1-3" opens 1-3.
    j["start"] = "level " + level;
    j["levels"] = {{level, mapHash}};
    j["content"] = contentHash;
    return WriteRecordingFile(file, std::move(j), events, error);
}

}  // namespace app
