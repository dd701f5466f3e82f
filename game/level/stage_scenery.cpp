/*
 * Dresses a scene for a stage and level by switching scenery objects and changing pictures and
 * tints. Awake takes both numbers from GameManager and passes them to Show, which records the
 * scene's own pictures once, puts them back, then applies the stage's look and the level's look
 * over it. Restoring first keeps one level's pictures from carrying over into the next.
 */
#include "game/level/stage_scenery.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/cloud_animation.h"
#include "game/state/game_manager.h"

namespace game {

// Show falls back to look 0, so at least one look must exist.
void StageScenery::CheckContent() {
    if (looks.empty()) throw engine::ContentError("stage scenery needs at least one look in \"looks\"");
    for (const StageLook& look : looks)
        for (const auto& object : look.scenery)
            if (!object) throw engine::ContentError("a look of the stage scenery names a missing object");
}

void StageScenery::Awake() {
    Show(GameManager::selectedStage, LevelToPlay());
}

int StageScenery::LevelToPlay() {
    return GameManager::replayButtonPressed || GameManager::nextButtonPressed ? GameManager::currentlevelNum
                                                                              : GameManager::selectedLevel;
}

// Records only on the first call; a later recording would take already changed pictures for the
// originals. A renderer shared by two looks is stored twice with equal values.
void StageScenery::Remember() {
    if (remembered_) return;
    remembered_ = true;
    auto keep = [this](engine::SpriteRenderer* r) {
        if (r) originals_.push_back({r->SelfRef<engine::SpriteRenderer>(), r->sprite, r->color});
    };
    keep(back.get());
    for (const StageLook& look : looks)
        for (const auto& object : look.scenery)
            if (object)
                for (auto* r : object->GetComponentsInChildren<engine::SpriteRenderer>(true)) keep(r);
}

// Puts back pictures and colours only; Show sets the objects' active state itself.
void StageScenery::Restore() {
    for (const Original& o : originals_)
        if (auto* r = o.renderer.get()) {
            r->sprite = o.sprite;
            r->color = o.color;
        }
}

void StageScenery::Show(int stage, int level) {
    if (looks.empty()) return;
    Remember();
    Restore();
    // With three looks, stage 1 gives index 1, while -1 or 3 gives 0.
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
    // The default level -1, or level 2 with two entries, skips this block and keeps the restored
    // colours.
    if (level >= 0 && static_cast<size_t>(level) < look.levels.size()) {
        const LevelLook& own = look.levels[static_cast<size_t>(level)];
        if (auto* r = back.get()) {
            if (own.back) r->sprite = own.back;
            r->color = own.backColor;
        }
        // Layers pair with pictures and tints by position. With one picture for three layers, the
        // last two keep their own, yet a missing tint still writes white over the restored colour.
        for (size_t i = 0; i < look.scenery.size(); ++i) {
            if (!look.scenery[i]) continue;
            std::shared_ptr<engine::Sprite> picture = i < own.layers.size() ? own.layers[i] : nullptr;
            engine::Color tint = i < own.tints.size() ? own.tints[i] : engine::Color{1, 1, 1, 1};
            for (auto* r : look.scenery[i]->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
                if (picture) r->sprite = picture;
                r->color = tint;
            }
        }
    }
    // Stores the index after the fallback, not the requested stage.
    shown_ = static_cast<int>(index);
}

BRAMBLE_COMPONENT(StageScenery) {
    r.Field("looks", &StageScenery::looks)
        .Field("camera", &StageScenery::camera)
        .Field("back", &StageScenery::back)
        .Field("clouds", &StageScenery::clouds);
}

}  // namespace game
