/*
 * Shows a page of assist options and lets buttons change them. A press loads the stored options,
 * changes one of them, saves the set and then redraws every caption from storage, so the panel
 * keeps no copy that could go stale. Opening and closing swap two pages by their active flags. A
 * check in each update closes the assist page once it is no longer visible although its own flag
 * is still set.
 */
#include "game/menus/assist_panel.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/state/assist_options.h"

namespace game {

BRAMBLE_COMPONENT(AssistPanel) {
    r.Field("mainPage", &AssistPanel::mainPage)
        .Field("assistPage", &AssistPanel::assistPage)
        .Field("speedText", &AssistPanel::speedText)
        .Field("ghostText", &AssistPanel::ghostText)
        .Field("flashingText", &AssistPanel::flashingText)
        .Field("shapesText", &AssistPanel::shapesText)
        .Field("largeHudText", &AssistPanel::largeHudText)
        .Field("onSprite", &AssistPanel::onSprite)
        .Field("offSprite", &AssistPanel::offSprite)
        .Method("OpenAssist", &AssistPanel::OpenAssist)
        .Method("CloseAssist", &AssistPanel::CloseAssist)
        .Method("SpeedPressed", &AssistPanel::SpeedPressed)
        .Method("GhostPressed", &AssistPanel::GhostPressed)
        .Method("FlashingPressed", &AssistPanel::FlashingPressed)
        .Method("ShapesPressed", &AssistPanel::ShapesPressed)
        .Method("LargeHudPressed", &AssistPanel::LargeHudPressed);
}

void AssistPanel::Start() {
    if (assistPage) assistPage->SetActive(false);
    Show();
}

void AssistPanel::Update() {
    // The popup went (its cross, the back key, leaving the app): it opens on its own page next.
    if (assistShown() && !assistPage->activeInHierarchy()) CloseAssist();
}

bool AssistPanel::assistShown() const {
    // Tests the page's own flag, which stays set when a parent is switched off; Update relies on
    // that difference to notice that the popup has gone.
    return assistPage && assistPage->activeSelf();
}

void AssistPanel::OpenAssist() {
    // Captions are redrawn before the page appears, so it never shows values from an earlier
    // visit.
    Show();
    if (mainPage) mainPage->SetActive(false);
    if (assistPage) assistPage->SetActive(true);
}

void AssistPanel::CloseAssist() {
    if (assistPage) assistPage->SetActive(false);
    if (mainPage) mainPage->SetActive(true);
}

namespace {

// Loads, changes and saves in one go: the whole set is written back, so the options that `change`
// leaves alone keep their stored values.
template <typename Change>
void Switch(Change change) {
    AssistOptions o = AssistOptions::Load();
    change(o);
    o.Save();
}

}  // namespace

void AssistPanel::SpeedPressed() {
    Switch([](AssistOptions& o) { o.speedPercent = AssistOptions::NextSpeed(o.speedPercent); });
    Show();
}
void AssistPanel::GhostPressed() {
    Switch([](AssistOptions& o) { o.ghost = !o.ghost; });
    Show();
}
void AssistPanel::FlashingPressed() {
    Switch([](AssistOptions& o) { o.reducedFlashing = !o.reducedFlashing; });
    Show();
}
void AssistPanel::ShapesPressed() {
    Switch([](AssistOptions& o) { o.shapes = !o.shapes; });
    Show();
}
void AssistPanel::LargeHudPressed() {
    Switch([](AssistOptions& o) { o.largeHud = !o.largeHud; });
    Show();
}

void AssistPanel::ShowSwitch(engine::Text* caption, bool on) const {
    if (!caption) return;
    caption->text = on ? "On" : "Off";
    // The picture to swap sits on the caption's parent, so a caption must be a direct child of its
    // button. A sprite that is not set leaves the current picture in place.
    if (engine::Transform* button = caption->transform().Parent())
        if (auto* image = button->gameObject().GetComponent<engine::Image>())
            if (const auto& sprite = on ? onSprite : offSprite) image->sprite = sprite;
}

void AssistPanel::Show() {
    const AssistOptions o = AssistOptions::Load();
    if (auto* t = speedText.get()) {
        // Speed shows a number, not On or Off, so it does not go through ShowSwitch; at 90 the
        // caption reads "90%", and Slowed() picks the picture.
        t->text = std::to_string(o.speedPercent) + "%";
        if (engine::Transform* button = t->transform().Parent())
            if (auto* image = button->gameObject().GetComponent<engine::Image>())
                if (const auto& sprite = o.Slowed() ? onSprite : offSprite) image->sprite = sprite;
    }
    ShowSwitch(ghostText.get(), o.ghost);
    ShowSwitch(flashingText.get(), o.reducedFlashing);
    ShowSwitch(shapesText.get(), o.shapes);
    ShowSwitch(largeHudText.get(), o.largeHud);
}

}  // namespace game
