#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

/// The loading screen (scene "LoadingScene"): a bar that fills in a fixed time, the advert
/// caption when an interstitial is due, and then the target scene loaded in the background.
/// LoadScene is the one way into it.
class LoadingScene : public engine::Component {
  public:
    /// Target scene number, set by LoadScene; kept for the rest of the run.
    static inline int SceneNumber = 0;
    /// Read and written by no code.
    static inline bool showVideoAd = false;

    /// Read by no code.
    engine::Ref<engine::GameObject> loadingBarImage;
    /// The bar; its fill amount runs from 0 to 1.
    engine::Ref<engine::Image> LoadingBar;
    /// Fill gained per second of game time; set to 0.2 at start (5 s for the bar).
    float LoadingTime = 0.2f;
    /// The bar is full and the target scene was asked for.
    bool barFilled = false;
    /// Shows "Loading: N%".
    engine::Ref<engine::Text> percentageText;
    /// The plain caption, and the one shown instead when an advert is due.
    engine::Ref<engine::GameObject> loadingTextObject, adsTextObject;
    /// Set false at start; read by no code.
    bool interstitialLoaded = false;

    /// Stores `sceneNumber` and starts loading "LoadingScene" in the background; it replaces the
    /// current scene when ready.
    static void LoadScene(int sceneNumber);
    /// The progress text for a fill of `fill` (0..1): "Loading: " + whole per cent, rounded.
    static std::string PercentageText(float fill);
    /// The text shown at a full bar while the target scene's files are still downloading, with
    /// `fraction` (0..1) of them there: "Downloading: " + whole per cent, rounded down.
    static std::string DownloadingText(float fraction);

    /// Empties the bar and picks the caption.
    void Start() override;
    /// Fills the bar; at half asks for the interstitial when one is due; once full, and once the
    /// target scene's files are there (the browser build downloads them in the background; until
    /// then the bar stays full and the text says so), fades out and loads the target.
    void Update() override;

  private:
    void LoadTargetScene();
};

}  // namespace game
