/*
 * Puts shape badges on the pot pictures of a scene, for both world sprites and interface images.
 * LateUpdate decides when a scan is due and passes the option's current value to Apply, which
 * finds, creates, shows or hides the badges. A badge is a child object of its picture, recognised
 * by its name, so later scans reuse it. Badges are hidden rather than destroyed when the option
 * goes off.
 */
#include "game/menus/shape_marks.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/state/assist_options.h"

namespace game {

BRAMBLE_COMPONENT(ShapeMarks) {
    r.Field("pictures", &ShapeMarks::pictures)
        .Field("marks", &ShapeMarks::marks)
        .Field("markSize", &ShapeMarks::markSize);
}

namespace {

constexpr const char* kMarkName = "Shape Mark";

// Looks the badge up under the pot itself, so no separate table of pots and badges has to be kept;
// null means none was made yet.
engine::GameObject* MarkOf(engine::GameObject& o) {
    engine::Transform* t = o.transform().Find(kMarkName);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

void ShapeMarks::LateUpdate() {
    // The first frames set the scene up (the level's map, the selection's pots); a level's
    // pickups come with its map, so the scene is looked over again a few frames in.
    ++framesSeen_;
    const bool rescan = framesSeen_ == 1 || framesSeen_ == 30;
    // Outside the two scan frames, a frame costs only this comparison of change counts.
    if (!rescan && seenChanges_ == AssistOptions::Changes()) return;
    seenChanges_ = AssistOptions::Changes();
    Apply(AssistOptions::Load().shapes);
}

void ShapeMarks::Apply(bool on) {
    engine::Engine& engine = engine::Engine::Get();
    // Matches by the same sprite object or by an equal sprite name, and the first match wins.
    // Entries without a partner in the other list are ignored, and null means the picture gets no
    // badge.
    auto markFor = [&](const std::shared_ptr<engine::Sprite>& sprite) -> std::shared_ptr<engine::Sprite> {
        if (!sprite) return nullptr;
        for (size_t i = 0; i < pictures.size() && i < marks.size(); ++i)
            if (pictures[i] && (pictures[i] == sprite || pictures[i]->name == sprite->name)) return marks[i];
        return nullptr;
    };

    // World pictures: a sprite just in front of the pot, at its lower right.
    for (engine::SpriteRenderer* renderer : engine.FindObjectsOfType<engine::SpriteRenderer>(true)) {
        engine::GameObject& pot = renderer->gameObject();
        // Badges carry a renderer of their own; without this test a badge could be treated as a
        // pot.
        if (pot.name == kMarkName) continue;
        engine::GameObject* mark = MarkOf(pot);
        const auto badge = markFor(renderer->sprite);
        if (!badge) {
            if (mark) mark->SetActive(false);  // the picture changed: a found pot, say
            continue;
        }
        if (!mark && on) {
            mark = &engine.CreateObject(kMarkName, &pot.transform());
            auto& r = mark->AddComponent<engine::SpriteRenderer>();
            r.sprite = badge;
            r.sortingLayerName = renderer->sortingLayerName;
            r.sortingOrder = renderer->sortingOrder + 1;
            const float w = renderer->sprite->width > 0 ? static_cast<float>(renderer->sprite->width) : 1;
            // Sizes the badge relative to the picture: for a picture 100 wide, a badge 50 wide and
            // markSize 0.42 the scale is 0.42 * 100 / 50 = 0.84, which makes the badge 42 wide.
            // The lower bound of 1 prevents a division by zero.
            const float scale = markSize * w / std::max(1.0f, static_cast<float>(badge->width));
            mark->transform().SetLocalScale({scale, scale, 1});
            mark->transform().SetLocalPosition({0.22f, -0.2f, 0});
            ++marksMade_;
        }
        if (mark) mark->SetActive(on);
    }

    // Interface pictures: an image over the pot's lower right corner.
    for (engine::Image* image : engine.FindObjectsOfType<engine::Image>(true)) {
        engine::GameObject& pot = image->gameObject();
        if (pot.name == kMarkName) continue;
        engine::GameObject* mark = MarkOf(pot);
        const auto badge = markFor(image->sprite);
        if (!badge) {
            if (mark) mark->SetActive(false);
            continue;
        }
        if (!mark && on) {
            auto* potRect = pot.GetComponent<engine::RectTransform>();
            // Without a rectangle there is no size to work from, so the image goes without a
            // badge.
            if (!potRect) continue;
            mark = &engine.CreateObject(kMarkName, &pot.transform());
            auto& rect = mark->AddComponent<engine::RectTransform>();
            const engine::Vec2 size = potRect->RectSize();
            // The shorter side counts, so the square badge keeps its proportion on oblong
            // pictures: 100 by 80 gives 0.42 * 80 = 33.6, placed at 30 and -22.4.
            const float side = markSize * std::min(size.x, size.y);
            rect.sizeDelta = {side, side};
            rect.SetAnchoredPosition({size.x * 0.3f, -size.y * 0.28f});
            auto& picture = mark->AddComponent<engine::Image>();
            picture.sprite = badge;
            // Keeps the badge from catching presses meant for the picture beneath it.
            picture.raycastTarget = false;
            ++marksMade_;
        }
        if (mark) mark->SetActive(on);
    }
}

}  // namespace game
