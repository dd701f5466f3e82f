#pragma once

#include <string>
#include <vector>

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
class ScriptedInput {
  public:
    /// Reads `file`; false with `error` (file and place) if it is unusable.
    bool Load(const std::string& file, std::string& error);
    /// Queues the events of `frame` into `input`.
    void Feed(long long frame, engine::InputSystem& input);
    /// Number of events still to come.
    size_t Remaining() const { return events_.size() - next_; }

    struct Event {
        long long frame = 0;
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
    size_t next_ = 0;
    float x_ = 850, y_ = 480;
};

}  // namespace app
