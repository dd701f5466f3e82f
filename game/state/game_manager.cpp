/*
 * Puts the shared game state back to its starting values, either whole or just its per-stage and
 * per-level arrays.
 */
#include "game/state/game_manager.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace game {
void GameManager::ResetToTypeInitialisation() {
    // Assigning copies into the same object, so the class's static references stay bound to it.
    state = GameManagerState{};
}

void GameManager::InitializeArrays() {
    auto clear = [](auto& v, auto zero, int count) {
        // Stops at the shorter of count and array, so a count of 12 clears a 10-element array
        // safely.
        for (int i = 0; i < count && i < static_cast<int>(v.size()); ++i) v[static_cast<size_t>(i)] = zero;
    };
    clear(isStageActive, false, totalNumberOfStages);
    clear(totalNumberOfStars, 0, totalNumberOfStages);
    clear(totalNumberOfHoneyPots, 0, totalNumberOfStages);
    clear(totalNumberOfLevelsUnlockedOfEachStage, 0, totalNumberOfStages);
    clear(starsObtainedInEachLevel, 0, totalNumberOfLevels);
    clear(isYellowHoneyPotFound, false, totalNumberOfLevels);
    clear(isBlueHoneyPotFound, false, totalNumberOfLevels);
    clear(isRedHoneyPotFound, false, totalNumberOfLevels);
}

BRAMBLE_COMPONENT(GameManager) {
    r.Method("InitializeArrays", &GameManager::InitializeArrays);
}

}  // namespace game
