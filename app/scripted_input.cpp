/*
 * Turns a JSON list of input events into calls on the engine's input system, frame by frame. Read
 * checks the list and leaves it sorted in events_; Feed then walks it with next_, the index of the
 * first event not yet handed over. Append and ReplaceRemaining change the part still to come while
 * a run is under way, and ToJson writes an event back under the names Read accepts. The sorted
 * order matters throughout, because Feed stops at the first event that is not due.
 */
#include "app/scripted_input.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/input/input_system.h"

namespace app {
namespace {

using Kind = ScriptedInput::Event::Kind;

// Focus and Background each have two names here; the event's `on` flag tells them apart, so Read
// and ToJson both treat these kinds specially.
const std::map<std::string, Kind> kKinds = {
    {"pointerDown", Kind::PointerDown}, {"pointerUp", Kind::PointerUp}, {"pointerMove", Kind::PointerMove},
    {"keyDown", Kind::KeyDown},         {"keyUp", Kind::KeyUp},         {"fingerDown", Kind::FingerDown},
    {"fingerMove", Kind::FingerMove},   {"fingerUp", Kind::FingerUp},   {"quit", Kind::Quit},
    {"focusLost", Kind::Focus},         {"focusGained", Kind::Focus},   {"background", Kind::Background},
    {"foreground", Kind::Background},
};

// "escape" and "back" give the same key, so the way from key to name is not unique; ToJson settles
// on "escape".
const std::map<std::string, engine::KeyCode> kKeys = {
    {"space", engine::KeyCode::Space},
    {"escape", engine::KeyCode::Escape},
    {"back", engine::KeyCode::Escape},
    {"return", engine::KeyCode::Return},
    {"up", engine::KeyCode::UpArrow},
    {"down", engine::KeyCode::DownArrow},
    {"left", engine::KeyCode::LeftArrow},
    {"right", engine::KeyCode::RightArrow},
    {"gamepadSouth", engine::KeyCode::JoystickButton0},
};

}  // namespace

bool ScriptedInput::Load(const std::string& file, std::string& error) {
    nlohmann::json j;
    if (!engine::ReadJsonFile(file, j, error)) return false;
    return Read(j, file, error);
}

// Stops at the first bad event. Events are added as they pass, so after a false return events_ may
// hold the part of the list before the bad one.
bool ScriptedInput::Read(const nlohmann::json& whole, const std::string& file, std::string& error) {
    auto fail = [&](size_t i, const std::string& what) {
        error = file + ": event " + std::to_string(i) + ": " + what;
        return false;
    };
    header_ = nlohmann::json::object();
    const nlohmann::json* list = &whole;
    if (whole.is_object()) {
        auto events = whole.find("events");
        if (events == whole.end()) {
            error = file + ": a recording needs its \"events\"";
            return false;
        }
        // Everything but the events becomes the header. `list` points into `whole`, not into the
        // copy, so erasing "events" from header_ leaves it valid.
        list = &*events;
        header_ = whole;
        header_.erase("events");
    }
    const nlohmann::json& j = *list;
    if (!j.is_array()) {
        error = file + ": expected a list of events";
        return false;
    }
    events_.clear();
    next_ = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        if (!e.is_object()) return fail(i, "expected an object");
        Event ev;
        // An event that gives both "time" and "frame" goes by its frame.
        bool timed = e.contains("time") && !e.contains("frame");
        // The first event sets the form for the whole list. Its time is -1 unless one was read,
        // and a time read is 0 or more, so the sign is enough to tell.
        if (i > 0 && timed != (events_.front().time >= 0))
            return fail(i, "every event gives a \"frame\", or every event a \"time\"");
        if (timed) {
            // Written as a negated comparison so that a NaN is turned down as well as a negative
            // number.
            if (!e["time"].is_number() || !(e["time"].get<double>() >= 0))
                return fail(i, "\"time\" must be seconds from the first frame (0 or more)");
            ev.time = e["time"].get<double>();
        } else {
            if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
                return fail(i, "\"frame\" must be a frame number (0 or more)");
            ev.frame = e["frame"].get<long long>();
        }
        std::string kind = e.value("event", std::string());
        auto k = kKinds.find(kind);
        if (k == kKinds.end())
            return fail(
                i,
                "\"event\" must be pointerDown, pointerUp, pointerMove, keyDown, keyUp, fingerDown, "
                "fingerMove, fingerUp, focusLost, focusGained, background, foreground or quit, got \"" +
                    kind + "\"");
        ev.kind = k->second;
        ev.on = kind == "focusGained" || kind == "background";
        if (e.contains("x") || e.contains("y")) {
            if (!e.contains("x") || !e.contains("y") || !e["x"].is_number() || !e["y"].is_number())
                return fail(i, "\"x\" and \"y\" must both be numbers");
            ev.hasPosition = true;
            ev.x = e["x"].get<float>();
            ev.y = e["y"].get<float>();
        }
        if (ev.kind == Kind::KeyDown || ev.kind == Kind::KeyUp) {
            auto key = kKeys.find(e.value("key", std::string()));
            if (key == kKeys.end())
                return fail(
                    i, "\"key\" must be space, escape, back, return, up, down, left, right or gamepadSouth");
            ev.key = key->second;
        }
        if (auto f = e.find("finger"); f != e.end()) {
            if (!f->is_number_integer()) return fail(i, "\"finger\" must be a whole number");
            ev.finger = f->get<int>();
        }
        events_.push_back(ev);
    }
    // Events of the same frame or time must keep their order in the list: a pointerDown and a
    // pointerUp both at frame 30 would otherwise be free to swap.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return a.time >= 0 ? a.time < b.time : a.frame < b.frame;
    });
    return true;
}

void ScriptedInput::Append(const Event& e) {
    if (!events_.empty() && e.frame < events_.back().frame) return;  // out of order: a caller's fault
    events_.push_back(e);
}

// The events already fed stay, so next_ remains valid and becomes the index of the first of
// `rest`. With 10 events and next_ at 3, the first 3 are kept. Append still checks each frame
// against the one before it.
void ScriptedInput::ReplaceRemaining(const std::vector<Event>& rest) {
    events_.resize(next_);
    for (const Event& e : rest) Append(e);
}

// Gives the event's frame, not its time. A key without a name in kKeys gets no "key" field, which
// Read would refuse; KeyHasName tells beforehand.
nlohmann::json ScriptedInput::ToJson(const Event& e) {
    nlohmann::json j;
    j["frame"] = e.frame;
    std::string kind;
    for (const auto& [name, k] : kKinds)
        if (k == e.kind) kind = name;
    // The loop above ends on whichever of the two names comes last in the map, so `on` has to pick
    // the right one.
    if (e.kind == Kind::Focus) kind = e.on ? "focusGained" : "focusLost";
    if (e.kind == Kind::Background) kind = e.on ? "background" : "foreground";
    j["event"] = kind;
    if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
        for (const auto& [name, key] : kKeys)
            if (key == e.key && name != "back") j["key"] = name;
    }
    if (e.kind == Kind::FingerDown || e.kind == Kind::FingerMove || e.kind == Kind::FingerUp)
        j["finger"] = e.finger;
    if (e.hasPosition) {
        j["x"] = e.x;
        j["y"] = e.y;
    }
    return j;
}

bool ScriptedInput::KeyHasName(engine::KeyCode key) {
    for (const auto& [name, k] : kKeys)
        if (k == key) return true;
    return false;
}

void ScriptedInput::Feed(long long frame, double seconds, engine::InputSystem& input) {
    // A hair of slack: the headless clock adds up 1/60 s steps, which need not reach a time
    // given as a whole number of frames exactly.
    auto due = [&](const Event& e) { return e.time >= 0 ? e.time <= seconds + 1e-6 : e.frame <= frame; };
    // Catches up as well: if one call is for frame 40 and the next for frame 43, the events of 41
    // to 43 are all queued in that call, in order.
    while (next_ < events_.size() && due(events_[next_])) {
        const Event& e = events_[next_++];
        // Fingers leave the remembered pointer position alone. After a pointerMove to (900, 500)
        // and a fingerDown at (400, 300), a pointerUp without a position still lands at (900,
        // 500).
        if (e.hasPosition && e.kind != Kind::FingerDown && e.kind != Kind::FingerMove &&
            e.kind != Kind::FingerUp) {
            x_ = e.x;
            y_ = e.y;
        }
        // A finger event without a position takes the pointer's last one, not that finger's own.
        float fx = e.hasPosition ? e.x : x_, fy = e.hasPosition ? e.y : y_;
        switch (e.kind) {
            case Kind::Quit:
                input.InjectQuit();
                break;
            case Kind::PointerDown:
                input.InjectPointerDown(x_, y_);
                break;
            case Kind::PointerUp:
                input.InjectPointerUp(x_, y_);
                break;
            case Kind::PointerMove:
                input.InjectPointerMove(x_, y_);
                break;
            case Kind::KeyDown:
                input.InjectKeyDown(e.key);
                break;
            case Kind::KeyUp:
                input.InjectKeyUp(e.key);
                break;
            case Kind::FingerDown:
                input.InjectFingerDown(e.finger, fx, fy);
                break;
            case Kind::FingerMove:
                input.InjectFingerMove(e.finger, fx, fy);
                break;
            case Kind::FingerUp:
                input.InjectFingerUp(e.finger, fx, fy);
                break;
            case Kind::Focus:
                input.InjectFocus(e.on);
                break;
            case Kind::Background:
                input.InjectBackground(e.on);
                break;
        }
    }
}

// The time stays at -1, so Feed goes by the frame.
ScriptedInput::Event ScriptedInput::PointerAt(long long frame, bool down, float x, float y) {
    Event e;
    e.frame = frame;
    e.kind = down ? Event::Kind::PointerDown : Event::Kind::PointerUp;
    e.hasPosition = true;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace app
