#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace engine {
class Text;
}

namespace game {

/// The settings popup's assist page: a slower game, the ghost of the best run, fewer flashes,
/// shapes on the honey pots and larger HUD numbers. Each button shows its option and switches
/// it; the choice is stored at once and what shows it follows (see AssistOptions). On the
/// settings popup's root, beside its SettingScript. The page's back button (the back key too)
/// shows the popup's own page again.
class AssistPanel : public engine::Component {
  public:
    /// The settings popup's own page and the assist page, shown one at a time.
    engine::Ref<engine::GameObject> mainPage, assistPage;
    /// The option buttons' captions.
    engine::Ref<engine::Text> speedText, ghostText, flashingText, shapesText, largeHudText;
    /// Button pictures for an option switched on and off.
    std::shared_ptr<engine::Sprite> onSprite, offSprite;

    void Start() override;
    /// Back to the popup's own page whenever the popup closed while the assist page was up.
    void Update() override;

    /// Shows the assist page in place of the popup's own page.
    void OpenAssist();
    /// Shows the popup's own page again.
    void CloseAssist();
    /// Steps the game speed: 100, 90, 80, 70 and back to 100 percent.
    void SpeedPressed();
    void GhostPressed();
    void FlashingPressed();
    void ShapesPressed();
    void LargeHudPressed();

    /// True while the assist page is up.
    bool assistShown() const;

  private:
    void Show();
    void ShowSwitch(engine::Text* caption, bool on) const;
};

}  // namespace game
