/*
 * Moves the assist options between the preference store and a plain struct, with a process-wide
 * save count that tells holders of an older copy to load again.
 */
#include "game/state/assist_options.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"

namespace game {

namespace {
int changes = 0;
}  // namespace

int AssistOptions::Changes() {
    return changes;
}

AssistOptions AssistOptions::Load() {
    AssistOptions o;
    const int speed = engine::Prefs::GetInt(keys::AssistSpeed);
    // A stored speed outside the list, such as 85, is dropped and the default 100 stays.
    if (std::find(kSpeeds.begin(), kSpeeds.end(), speed) != kSpeeds.end()) o.speedPercent = speed;
    o.reducedFlashing = engine::Prefs::GetInt(keys::AssistReducedFlashing) == 1;
    o.shapes = engine::Prefs::GetInt(keys::AssistShapes) == 1;
    o.largeHud = engine::Prefs::GetInt(keys::AssistLargeHud) == 1;
    o.ghost = engine::Prefs::GetInt(keys::GhostOff) != 1;
    return o;
}

void AssistOptions::Save() const {
    engine::Prefs::SetInt(keys::AssistSpeed, speedPercent);
    engine::Prefs::SetInt(keys::AssistReducedFlashing, reducedFlashing ? 1 : 0);
    engine::Prefs::SetInt(keys::AssistShapes, shapes ? 1 : 0);
    engine::Prefs::SetInt(keys::AssistLargeHud, largeHud ? 1 : 0);
    engine::Prefs::SetInt(keys::GhostOff, ghost ? 0 : 1);
    // Counted after the writes, so whoever sees the new count loads the new values.
    ++changes;
}

int AssistOptions::NextSpeed(int percent) {
    auto it = std::find(kSpeeds.begin(), kSpeeds.end(), percent);
    // The iterator moves on only when the speed was found: 90 gives 80, while 70 and an unlisted
    // 85 both give 100.
    if (it == kSpeeds.end() || ++it == kSpeeds.end()) return kSpeeds.front();
    return *it;
}

nlohmann::json AssistOptions::ReportJson() const {
    // Stays an empty object, not null, when nothing is on.
    nlohmann::json on = nlohmann::json::object();
    if (speedPercent != 100) on["speed"] = speedPercent;
    if (reducedFlashing) on["reducedFlashing"] = true;
    if (shapes) on["shapes"] = true;
    if (largeHud) on["largeHud"] = true;
    return on;
}

}  // namespace game
