/*
 * Writes the run's numbers into the HUD's text components and lays out the panels that the
 * larger-numbers option scales. Start and Update both lead to ApplyAssist, which records the
 * option's change counter, so Update redoes the layout only when that counter has moved. The text
 * methods skip a missing component, and ShownScore reads back what ShowScore wrote.
 */
#include "game/level/hud_panel.h"

#include <charconv>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/state/assist_options.h"

namespace game {

BRAMBLE_COMPONENT(HudPanel) {
    r.Field("scoreText", &HudPanel::scoreText)
        .Field("coinsText", &HudPanel::coinsText)
        .Field("powerUpPicture", &HudPanel::powerUpPicture)
        .Field("largePanels", &HudPanel::largePanels)
        .Field("largeScale", &HudPanel::largeScale)
        .Field("ghostScoreText", &HudPanel::ghostScoreText);
}

void HudPanel::Start() {
    ApplyAssist();
}

void HudPanel::Update() {
    if (seenChanges_ != AssistOptions::Changes()) ApplyAssist();
}

void HudPanel::ApplyAssist() {
    seenChanges_ = AssistOptions::Changes();
    large_ = AssistOptions::Load().largeHud;
    const float scale = large_ ? largeScale : 1.0f;
    std::vector<engine::RectTransform*> rects;
    for (const auto& panel : largePanels)
        rects.push_back(panel ? panel->GetComponent<engine::RectTransform>() : nullptr);
    // Taken on the first pass, before a panel is moved, and then reused: starting from moved
    // positions would shift the panels further with each change of the option. A missing panel
    // gets a zero entry so that the indices still match.
    if (restPositions_.size() != rects.size()) {
        restPositions_.clear();
        for (auto* r : rects) restPositions_.push_back(r ? r->anchoredPosition() : engine::Vec2{});
    }
    // A grown panel keeps the corner it is anchored by where it was, and the panels below it on
    // the same side of the screen move down by as much as it grew, so none covers another.
    for (size_t i = 0; i < rects.size(); ++i) {
        engine::RectTransform* r = rects[i];
        if (!r) continue;
        r->transform().SetLocalScale({scale, scale, 1});
        // At scale 1.3 a 100 by 40 panel grows by 30 by 12; anchored top left, it moves 15 right
        // and 6 down. An anchor of 0.5 gives no shift on that axis, and scale 1 makes the growth
        // zero, which restores the rest position.
        const engine::Vec2 grow = r->RectSize() * (scale - 1);
        const engine::Vec2 a = r->anchorMin;
        engine::Vec2 at = restPositions_[i];
        at.x += a.x < 0.5f ? grow.x / 2 : a.x > 0.5f ? -grow.x / 2 : 0;
        at.y += a.y > 0.5f ? -grow.y / 2 : a.y < 0.5f ? grow.y / 2 : 0;
        for (size_t j = 0; j < rects.size(); ++j) {
            engine::RectTransform* above = rects[j];
            if (j == i || !above || above->anchorMin.x != a.x || above->anchorMin.y != a.y) continue;
            // Rest positions decide the order, so it does not depend on which panels this loop has
            // already moved.
            const bool closerToEdge = a.y > 0.5f ? restPositions_[j].y > restPositions_[i].y
                                                 : restPositions_[j].y < restPositions_[i].y;
            if (closerToEdge) at.y += (a.y > 0.5f ? -1 : 1) * above->RectSize().y * (scale - 1);
        }
        r->SetAnchoredPosition(at);
    }
}

void HudPanel::ShowGhostLabel(const std::string& label) {
    if (auto* text = ghostScoreText.get()) {
        text->gameObject().SetActive(true);
        text->text = label;
    }
}

void HudPanel::ShowGhostScore(int score) {
    auto* text = ghostScoreText.get();
    if (!text) return;
    const bool shown = score >= 0;
    if (text->gameObject().activeSelf() != shown) text->gameObject().SetActive(shown);
    if (shown) text->text = "Ghost " + std::to_string(score);
}

void HudPanel::ShowScore(int score) {
    if (auto* text = scoreText.get()) text->text = std::to_string(score);
}

void HudPanel::ShowCoins(int coins) {
    if (auto* text = coinsText.get()) text->text = std::to_string(coins);
}

int HudPanel::ShownScore(int fallback) const {
    const engine::Text* text = scoreText.get();
    if (!text) return fallback;
    const std::string& s = text->text;
    int parsed = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // Text such as "12a" parses to 12 but stops before the end, so it counts as unreadable, as do
    // empty text and a number too large for int.
    return err == std::errc() && end == s.data() + s.size() ? parsed : fallback;
}

}  // namespace game
