#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/input/input_event_kind.h"

namespace engine {
class InputSystem;
}

namespace app {

/// Input read from a file and applied by frame number (`--input`). The file is a JSON list:
///
///     [{"frame": 30, "event": "pointerDown", "x": 850, "y": 480},
///      {"frame": 42, "event": "pointerUp"},
///      {"frame": 90, "event": "keyDown", "key": "space"}, {"frame": 95, "event": "keyUp", "key": "space"},
///      {"frame": 120, "event": "fingerDown", "finger": 0, "x": 400, "y": 300},
///      {"frame": 300, "event": "focusLost"}, {"frame": 320, "event": "focusGained"},
///      {"frame": 400, "event": "background"}, {"frame": 420, "event": "foreground"},
///      {"frame": 600, "event": "quit"}]
///
/// Positions are window pixels (top-left origin) of a 1700 x 960 window; a pointer event without
/// one happens where the pointer last was (the middle of the window at first).
///
/// A recording (`--record`) is an object with that list as "events" and what the run started
/// from: {"seed": 1, "start": "level 1-1", "levels": {"1-1": "<map hash>"}, "content": "<hash>",
/// "events": [...]}. Load takes both forms.
///
/// Instead of frames a file may give every event a "time": seconds of the run's clock from its
/// first frame (real time in a window; frame / 60 headless, so `"time": 1.5` is frame 90 there).
/// The event comes in the first frame that starts at or after its time, so a run in a window
/// plays the same however fast it draws. A file keeps to one of the two.
class ScriptedInput {
  public:
    struct Event;

    /// Reads `file`; false with `error` (file and place) if it is unusable.
    bool Load(const std::string& file, std::string& error);
    /// Reads a list of events (or a recording) from `j`; `file` names it in an error.
    bool Read(const nlohmann::json& j, const std::string& file, std::string& error);
    /// Adds an event at the end; its frame must not be before the last event's.
    void Append(const Event& e);
    /// Drops the events still to come and puts `rest` (in frame order) in their place.
    void ReplaceRemaining(const std::vector<Event>& rest);
    /// The event in the file's form.
    static nlohmann::json ToJson(const Event& e);
    /// True for the keys the file can name (space, escape, return, the arrows, gamepad south).
    static bool KeyHasName(engine::KeyCode key);
    /// A press (`down`) or a release of the pointer at frame `frame`, at (`x`, `y`); the middle
    /// of the window, where the checker's touches land, unless told otherwise.
    static Event PointerAt(long long frame, bool down, float x = 850, float y = 480);
    /// A recording's fields besides the events (an empty object for a plain list).
    const nlohmann::json& header() const { return header_; }
    /// Queues the events of `frame`, which starts `seconds` after the first frame, into `input`.
    void Feed(long long frame, double seconds, engine::InputSystem& input);
    /// Number of events still to come.
    size_t Remaining() const { return events_.size() - next_; }

    struct Event {
        long long frame = 0;
        double time = -1;  // seconds from the first frame, for files that give times
        using Kind = engine::InputEventKind;
        Kind kind = Kind::PointerDown;
        bool hasPosition = false;
        float x = 0, y = 0;
        int finger = 0;
        engine::KeyCode key = engine::KeyCode::None;
        /// Focus: gained (true) or lost; background: entered (true) or left.
        bool on = false;
    };
    const std::vector<Event>& events() const { return events_; }

  private:
    std::vector<Event> events_;
    nlohmann::json header_ = nlohmann::json::object();
    size_t next_ = 0;
    float x_ = 850, y_ = 480;
};

}  // namespace app
