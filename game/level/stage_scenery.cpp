#include "game/level/stage_scenery.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/cloud_animation.h"
#include "game/state/game_manager.h"

namespace game {

void StageScenery::CheckContent() {
    if (looks.empty()) throw engine::ContentError("stage scenery needs at least one look in \"looks\"");
    for (const StageLook& look : looks)
        for (const auto& object : look.scenery)
            if (!object) throw engine::ContentError("a look of the stage scenery names a missing object");
}

void StageScenery::Awake() {
    Show(GameManager::selectedStage);
}

void StageScenery::Show(int stage) {
    if (looks.empty()) return;
    size_t index = stage >= 0 && static_cast<size_t>(stage) < looks.size() ? static_cast<size_t>(stage) : 0;
    // Hide the others first, so a layer shared by two looks stays on.
    for (size_t i = 0; i < looks.size(); ++i)
        if (i != index)
            for (const auto& object : looks[i].scenery)
                if (object) object->SetActive(false);
    const StageLook& look = looks[index];
    for (const auto& object : look.scenery)
        if (object) object->SetActive(true);
    if (camera) camera->backgroundColor = look.backgroundColor;
    if (back && look.back) back->sprite = look.back;
    if (clouds) clouds->SetEnabled(look.clouds);
    shown_ = static_cast<int>(index);
}

BRAMBLE_COMPONENT(StageScenery) {
    r.Field("looks", &StageScenery::looks)
        .Field("camera", &StageScenery::camera)
        .Field("back", &StageScenery::back)
        .Field("clouds", &StageScenery::clouds);
}

}  // namespace game
