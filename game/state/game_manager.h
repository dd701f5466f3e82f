#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

/// The defaults of the game-wide state, each written once here. `GameManager::state` holds the
/// process's copy; resetting assigns a fresh one.
struct GameManagerState {
    // One-shot and switch flags.
    bool showAds = false;                  ///< an interstitial is due at the next loading screen
    bool rateUsActive = false;             ///< unused by the game's code
    bool mobAdsInitialized = false;        ///< the ad service's start was requested
    bool isBannerHide = false;             ///< the banner advert is hidden now
    bool showBanner = false;               ///< unused by the game's code
    bool showPopUp = false;                ///< enables the automatic privacy popup
    bool gamePaused = false;               ///< the settings popup has paused the game
    bool musicState = true;                ///< music switched on (every start begins on)
    bool soundState = true;                ///< sound effects switched on
    bool replayButtonPressed = false;      ///< the next level start replays currentlevelNum
    bool nextButtonPressed = false;        ///< the next level start plays currentlevelNum
    bool watchBestRun = false;             ///< the next level start plays back the kept best run
    bool forEnablingTouchControl = false;  ///< HUD hit test by finger (true) or pointer
    // Tuning.
    float cameraAspect = 1.7708334f;  ///< width / height forced on the main camera
    float gameSpeed = 0.35f;          ///< base duration of short animations, seconds
    float bgMusicVolume = 1.0f;       ///< music volume when music is on
    int totalNumberOfStages = 2;      ///< stages; size of the per-stage arrays
    int totalNumberOfLevels = 10;     ///< levels per stage; size of the per-level arrays
    // Per stage (totalNumberOfStages elements).
    std::vector<bool> isStageActive =
        std::vector<bool>(static_cast<size_t>(totalNumberOfStages));  ///< stage unlocked
    std::vector<int> totalNumberOfStars =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< stars of each stage, from the file
    std::vector<int> totalNumberOfHoneyPots =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< set to 0 on the first run
    std::vector<int> totalNumberOfLevelsUnlockedOfEachStage =
        std::vector<int>(static_cast<size_t>(totalNumberOfStages));  ///< written into saved records
    // Choice and progress of the run.
    int latestStageUnlocked = 1;              ///< unused by the game's code
    int selectedStage = 0;                    ///< stage chosen on the stage selection (0-based)
    std::string stageName;                    ///< chosen stage button's name: the stage progress key
    std::string stage;                        ///< stageName + stage index: the stage finish key
    int selectedLevel = 0;                    ///< level chosen on the level selection (0-based)
    int currentlevelNum = 0;                  ///< level being played
    int numOfLevelsUnlocked = 0;              ///< copy of the loaded record's numberOfLevelsUnlocked
    int starsObtainedInLevel = 0;             ///< stars of the run just completed, for the save
    bool allHoneyPotFoundInLevel = false;     ///< cleared by the game-over path
    bool yellowHoneyPotFoundInLevel = false;  ///< yellow pot collected in this level
    bool blueHoneyPotFoundInLevel = false;    ///< blue pot collected in this level
    bool redHoneyPotFoundInLevel = false;     ///< red pot collected in this level
    // Per level of the selected stage (totalNumberOfLevels elements).
    std::vector<int> starsObtainedInEachLevel =
        std::vector<int>(static_cast<size_t>(totalNumberOfLevels));  ///< best stars per level, from the file
    std::vector<bool> isYellowHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< yellow pot ever found, per level
    std::vector<bool> isBlueHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< blue pot ever found, per level
    std::vector<bool> isRedHoneyPotFound =
        std::vector<bool>(static_cast<size_t>(totalNumberOfLevels));  ///< red pot ever found, per level
    // Unused by the game's code.
    std::string sceneName;
    int tutorialNumber = 0;
};

/// The game-wide state shared by every scene: class-wide fields with fixed defaults, one copy
/// per process, never stored as such (what must survive a restart goes to the preference store
/// or the save file). Also a component: the main menu calls InitializeArrays through the one on
/// its scene. The instance holds no state of its own.
class GameManager : public engine::Component {
  public:
    /// Every game-wide field, with its default.
    static inline GameManagerState state;
    // The fields by the names the game uses (GameManager::gameSpeed and so on).
    static inline bool& showAds = state.showAds;
    static inline bool& rateUsActive = state.rateUsActive;
    static inline bool& mobAdsInitialized = state.mobAdsInitialized;
    static inline bool& isBannerHide = state.isBannerHide;
    static inline bool& showBanner = state.showBanner;
    static inline bool& showPopUp = state.showPopUp;
    static inline bool& gamePaused = state.gamePaused;
    static inline bool& musicState = state.musicState;
    static inline bool& soundState = state.soundState;
    static inline bool& replayButtonPressed = state.replayButtonPressed;
    static inline bool& nextButtonPressed = state.nextButtonPressed;
    static inline bool& watchBestRun = state.watchBestRun;
    static inline bool& forEnablingTouchControl = state.forEnablingTouchControl;
    static inline float& cameraAspect = state.cameraAspect;
    static inline float& gameSpeed = state.gameSpeed;
    static inline float& bgMusicVolume = state.bgMusicVolume;
    static inline int& totalNumberOfStages = state.totalNumberOfStages;
    static inline int& totalNumberOfLevels = state.totalNumberOfLevels;
    static inline std::vector<bool>& isStageActive = state.isStageActive;
    static inline std::vector<int>& totalNumberOfStars = state.totalNumberOfStars;
    static inline std::vector<int>& totalNumberOfHoneyPots = state.totalNumberOfHoneyPots;
    static inline std::vector<int>& totalNumberOfLevelsUnlockedOfEachStage =
        state.totalNumberOfLevelsUnlockedOfEachStage;
    static inline int& latestStageUnlocked = state.latestStageUnlocked;
    static inline int& selectedStage = state.selectedStage;
    static inline std::string& stageName = state.stageName;
    static inline std::string& stage = state.stage;
    static inline int& selectedLevel = state.selectedLevel;
    static inline int& currentlevelNum = state.currentlevelNum;
    static inline int& numOfLevelsUnlocked = state.numOfLevelsUnlocked;
    static inline int& starsObtainedInLevel = state.starsObtainedInLevel;
    static inline bool& allHoneyPotFoundInLevel = state.allHoneyPotFoundInLevel;
    static inline bool& yellowHoneyPotFoundInLevel = state.yellowHoneyPotFoundInLevel;
    static inline bool& blueHoneyPotFoundInLevel = state.blueHoneyPotFoundInLevel;
    static inline bool& redHoneyPotFoundInLevel = state.redHoneyPotFoundInLevel;
    static inline std::vector<int>& starsObtainedInEachLevel = state.starsObtainedInEachLevel;
    static inline std::vector<bool>& isYellowHoneyPotFound = state.isYellowHoneyPotFound;
    static inline std::vector<bool>& isBlueHoneyPotFound = state.isBlueHoneyPotFound;
    static inline std::vector<bool>& isRedHoneyPotFound = state.isRedHoneyPotFound;
    static inline std::string& sceneName = state.sceneName;
    static inline int& tutorialNumber = state.tutorialNumber;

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

    /// Puts every field back to its default (a fresh GameManagerState). Tests call it between runs.
    static void ResetToTypeInitialisation();
};

}  // namespace game
