#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

/// The game-wide state shared by every scene: class-wide fields with fixed defaults, one copy
/// per process, never stored as such (what must survive a restart goes to the preference store
/// or the save file). Also a component: the main menu calls InitializeArrays through the one on
/// its scene. The instance holds no state of its own.
class GameManager : public engine::Component {
  public:
    // One-shot and switch flags.
    static inline bool showAds = false;              ///< an interstitial is due at the next loading screen
    static inline bool rateUsActive = false;         ///< unused by the game's code
    static inline bool mobAdsInitialized = false;    ///< the ad service's start was requested
    static inline bool isBannerHide = false;         ///< the banner advert is hidden now
    static inline bool showBanner = false;           ///< unused by the game's code
    static inline bool showPopUp = false;            ///< enables the automatic privacy popup
    static inline bool gamePaused = false;           ///< the settings popup has paused the game
    static inline bool musicState = true;            ///< music switched on (every start begins on)
    static inline bool soundState = true;            ///< sound effects switched on
    static inline bool replayButtonPressed = false;  ///< the next level start replays currentlevelNum
    static inline bool nextButtonPressed = false;    ///< the next level start plays currentlevelNum
    static inline bool forEnablingTouchControl = false;  ///< HUD hit test by finger (true) or pointer
    // Tuning.
    static inline float cameraAspect = 1.7708334f;  ///< width / height forced on the main camera
    static inline float gameSpeed = 0.35f;          ///< base duration of short animations, seconds
    static inline float bgMusicVolume = 1.0f;       ///< music volume when music is on
    static inline int totalNumberOfStages = 2;      ///< stages; size of the per-stage arrays
    static inline int totalNumberOfLevels = 10;     ///< levels per stage; size of the per-level arrays
    // Per stage (totalNumberOfStages elements).
    static inline std::vector<bool> isStageActive =
        std::vector<bool>(static_cast<size_t>(totalNumberOfStages));  ///< stage unlocked
    static inline std::vector<int> totalNumberOfStars =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< stars of each stage, from the file
    static inline std::vector<int> totalNumberOfHoneyPots =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< set to 0 on the first run
    static inline std::vector<int> totalNumberOfLevelsUnlockedOfEachStage =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< written into saved records
    // Choice and progress of the run.
    static inline int latestStageUnlocked = 1;   ///< unused by the game's code
    static inline int selectedStage = 0;         ///< stage chosen on the stage selection (0-based)
    static inline std::string stageName;         ///< chosen stage button's name: the stage progress key
    static inline std::string stage;             ///< stageName + stage index: the stage finish key
    static inline int selectedLevel = 0;         ///< level chosen on the level selection (0-based)
    static inline int currentlevelNum = 0;       ///< level being played
    static inline int numOfLevelsUnlocked = 0;   ///< copy of the loaded record's numberOfLevelsUnlocked
    static inline int starsObtainedInLevel = 0;  ///< stars of the run just completed, for the save
    static inline bool allHoneyPotFoundInLevel = false;     ///< cleared by the game-over path
    static inline bool yellowHoneyPotFoundInLevel = false;  ///< yellow pot collected in this level
    static inline bool blueHoneyPotFoundInLevel = false;    ///< blue pot collected in this level
    static inline bool redHoneyPotFoundInLevel = false;     ///< red pot collected in this level
    // Per level of the selected stage (totalNumberOfLevels elements).
    static inline std::vector<int> starsObtainedInEachLevel =
        std::vector<int>(static_cast<size_t>(totalNumberOfLevels));  ///< best stars per level, from the file
    static inline std::vector<bool> isYellowHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< yellow pot ever found, per level
    static inline std::vector<bool> isBlueHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< blue pot ever found, per level
    static inline std::vector<bool> isRedHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< red pot ever found, per level
    // Unused by the game's code.
    static inline std::string sceneName;
    static inline int tutorialNumber = 0;

    /// The two counts as array sizes.
    static size_t StageCount() {
        return static_cast<size_t>(totalNumberOfStages < 0 ? 0 : totalNumberOfStages);
    }
    static size_t LevelCount() {
        return static_cast<size_t>(totalNumberOfLevels < 0 ? 0 : totalNumberOfLevels);
    }

    /// Sets every element of the four per-stage and four per-level arrays to 0 / false; other
    /// fields are untouched. The main menu calls it on the very first launch.
    void InitializeArrays();

    /// Puts every field back to its type-initialisation value, in declaration order (the arrays
    /// sized by the two counts as they are then). Process start does this once; tests call it.
    static void ResetToTypeInitialisation();
};

}  // namespace game
