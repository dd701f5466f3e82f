#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/template_asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/tasks/task.h"
#include "game/level/stage_levels.h"
#include "game/level/unlock_tables.h"

namespace engine {
class Image;
class ParticleSystem;
class Text;
class VirtualCamera;
}  // namespace engine

namespace game {

class CharacterScript;
class CompletionPopUp;
class ExperienceBar;
class GameOverPopUp;
class GhostRun;
struct AssistOptions;
class HoneyPotPopUp;
class HudPanel;
class LevelUpPopUp;
class TutorialPanel;

/// The level controller, on the main camera of the level scene: starts the level, reads touches,
/// counts the level time down, keeps the head-up display and runs the tutorial. The end-of-level
/// flows and the in-run effects are further methods of the same class.
class CharacterControllerScript : public engine::Component {
  public:
    // ---- Level content ----
    /// The character roster, indexed by the "SelectedCharacter" preference.
    std::vector<engine::Ref<engine::GameObject>> character;
    /// Per stage (index = stage number), its level maps and per-level values. When the selected
    /// stage has an entry here, Awake copies it into the four per-level lists below, which every
    /// reader uses; a scene without entries fills those lists itself.
    std::vector<StageLevels> stageLevels;
    /// The level maps of the stage, by level number; each has a child named "EndingStrip".
    std::vector<engine::Ref<engine::GameObject>> levelMaps;
    /// Per level: the time allowance (s) that earns the within-time bonus.
    std::vector<float> levelTimer;
    /// Per level: the reference score of the star rating.
    std::vector<int> totalLevelScore;
    /// The double coin made by coin conversion.
    std::shared_ptr<engine::Template> coinX2;
    /// The speed-boost pickups made by coin conversion, low experience levels first.
    std::vector<std::shared_ptr<engine::Template>> speedBoostPrefab;
    /// Coins turned into double coins before one becomes a speed boost.
    int convertCount = 0;
    /// The stage-and-level label of the HUD (an object with a Text).
    engine::Ref<engine::GameObject> levelText;

    // ---- Camera bounds, read by the follow camera when it starts ----
    /// Left bound of the camera's x.
    float cameraMinX = 0;
    /// Right bound of the camera's x, per level.
    std::vector<float> cameraMaxX;
    /// Upper bound of the camera's y.
    float cameraMaxY = 0;
    /// Lower bound of the camera's y.
    float cameraMinY = 0;

    // ---- Score values, read by the character ----
    int scoreForGettingEachCoin = 0;      ///< per coin unit
    int scoreForGettingLargeCoin = 0;     ///< per large coin
    int scoreForHittingEachEnemy = 0;     ///< per enemy destroyed
    int scoreForGettingEachStar = 0;      ///< per star or honey pot
    int scoreForGettingEachBosster = 0;   ///< per speed boost
    int scoreForGettingEachPowerUp = 0;   ///< per power-up
    int scoreForDestroyingObstacles = 0;  ///< per obstacle broken
    int scoreForPopingEachBalloon = 0;    ///< per balloon

    // ---- Time bonus ----
    /// Points added at the finish while level time remains.
    int timeBonusForCompletingWithinTime = 0;
    /// Points added at the finish once the level time has run out.
    int timeBonusForCompletingOutsideTime = 0;

    // ---- HUD and popups ----
    engine::Ref<HudPanel> hud;                      ///< the HUD's score and coin texts and power-up picture
    engine::Ref<GhostRun> ghost;                    ///< the best run kept and raced against
    engine::Ref<engine::GameObject> starPanel;      ///< icons of the level's stars and honey pots
    engine::Ref<engine::GameObject> coinsPanel;     ///< child 1: coin count text
    engine::Ref<engine::GameObject> scorePanel;     ///< child 0: score text
    engine::Ref<engine::GameObject> settingButton;  ///< the settings button
    engine::Ref<engine::GameObject> powerUpImage;   ///< power-up picture (frame image, animator)
    engine::Ref<engine::GameObject> timerPanel;     ///< text of the time-bonus banner
    engine::Ref<engine::GameObject> bgImage;        ///< dims the level behind popups
    engine::Ref<CompletionPopUp> completionPopUp;   ///< results popup
    engine::Ref<GameOverPopUp> gameOverPopUp;       ///< game-over popup
    engine::Ref<HoneyPotPopUp> honeyPotPopUp;       ///< honey-pot reveal
    engine::Ref<LevelUpPopUp> levelUpPopUp;         ///< level-up announcement
    engine::Ref<ExperienceBar> experienceBar;       ///< the separate bar of a failed run's level-up
    engine::Ref<engine::GameObject> store;          ///< the in-level store panel
    std::shared_ptr<engine::Sprite> levelCompleteSprite;  ///< results banner of a level
    std::shared_ptr<engine::Sprite> stageCompleteSprite;  ///< results banner of a stage's last level

    // ---- Unlock tables and announcement sprites ----
    Character2DArray characterArray;                                ///< characters by experience level
    Items2DArray itemArray;                                         ///< item levels by experience level
    std::vector<std::shared_ptr<engine::Sprite>> magnetSprite;      ///< magnet levels
    std::vector<std::shared_ptr<engine::Sprite>> bigPotionSprite;   ///< big potion levels
    std::vector<std::shared_ptr<engine::Sprite>> fireballSprite;    ///< fireball levels
    std::vector<std::shared_ptr<engine::Sprite>> luckyBlastSprite;  ///< lucky blast levels
    std::vector<std::shared_ptr<engine::Sprite>> speedBoostSprite;  ///< speed-boost colours
    std::vector<std::shared_ptr<engine::Sprite>> coinSprite;        ///< coin kinds

    // ---- In-level loading panel ----
    engine::Ref<engine::GameObject> loadingScene;   ///< the panel
    engine::Ref<engine::GameObject> loadingText;    ///< its plain text
    engine::Ref<engine::GameObject> loadingAdText;  ///< its text while an advert is due
    engine::Ref<engine::GameObject> loadingBar;     ///< image whose fill is the progress

    // ---- Tutorial ----
    engine::Ref<TutorialPanel> tutorialObject;                    ///< the tutorial panel (page, Next, Finish)
    std::vector<std::shared_ptr<engine::Sprite>> tutorialSprite;  ///< the pages still to show, in order

    // ---- Sounds, played through the sound player ----
    std::shared_ptr<engine::AudioClip> timeTickSound, cannonBlastSound, springBlastSound, obstacleBreakSound,
        levelCompleteSound, honeyPotAchievementSound, honeyPotCompleteSound, starAchievementSound,
        stageCompleteSound, experienceGainSound, levelUpSound, itemUnlockSound, endCompleteSound;

    // ---- Particle effects ----
    engine::Ref<engine::ParticleSystem> experienceFillPS;  ///< experience bar filling
    engine::Ref<engine::ParticleSystem> hitPS;             ///< enemy hit (the character uses it)
    engine::Ref<engine::ParticleSystem> obstacleBreakPS;   ///< obstacle broken
    engine::Ref<engine::ParticleSystem> cannonBlastPS;     ///< cannon fired
    engine::Ref<engine::ParticleSystem> springBlastPS;     ///< spring board fired
    engine::Ref<engine::ParticleSystem> stageCompletePS;   ///< stage completed

    // ---- Other scene content ----
    engine::Ref<engine::GameObject> skipButton;   ///< Skip button of an unlock announcement
    engine::Ref<engine::GameObject> storeButton;  ///< store button of an unlock announcement
    engine::Ref<engine::GameObject> cameraWork;   ///< carries the level's virtual camera
    int maxExperienceLevel = 0;                   ///< entries of levelXpPercentage
    int maxPercentage = 0;                        ///< start value of levelXpPercentage

    // ---- Run-time state ----
    bool stopGame = false;                              ///< touch input and the level timer are off
    std::vector<int> levelXpPercentage;                 ///< per experience level, built at level start
    engine::Ref<engine::GameObject> currentCharacter;   ///< the active character
    engine::Ref<engine::GameObject> unlockedItem;       ///< announcement of the last unlock
    std::vector<engine::Ref<engine::GameObject>> star;  ///< HUD icons: the children of starPanel
    float currentTime = 0;                              ///< remaining level time (game seconds)
    int totalScore = 0;                                 ///< reference score of the current level
    bool timerStop = false;                             ///< the level timer has stopped
    int score = 0;                                      ///< score last shown on the HUD
    int coins = 0;                                      ///< coin count last shown on the HUD
    int starCount = 0;                                  ///< stars awarded by the results
    bool gameComplete = false;                          ///< the run reached the finish
    bool allStars = false;                              ///< all three stars were awarded
    bool isLevelUp = false;                             ///< the experience bar has overflowed
    int count = 0;                                      ///< coin conversions left before a speed boost
    int yArea = 0;                                      ///< index of the matched unlock threshold
    bool hasLeveledUp = false;                          ///< the failed run levels up
    engine::Ref<engine::GameObject> levelMapObject;     ///< the active level map
    int newValue = 0, counter = 0;                      ///< working values of levelXpPercentage
    engine::Vec3 startingPosition;                      ///< character's world position when the run began
    engine::Vec3 finishPosition;                        ///< world position of the map's "EndingStrip"

    // ---- Level start (character_controller_start.cpp) ----
    /// Takes the selected stage's levels (UseSelectedStage) before any Start reads them.
    void Awake() override;
    /// Copies `stageLevels[GameManager::selectedStage]` into the per-level lists; leaves them as
    /// they are when the selected stage has no entry.
    void UseSelectedStage();
    void Start() override;
    /// Writes the assist options switched on into the run report's level section.
    void NoteAssistInReport(const AssistOptions& assist);
    /// The level's game speed goes back to normal when the level goes.
    void OnDestroy() override;
    /// A touch of a played-back run: begins (`down`) or ends a jump as the player's would.
    void PlaybackTouch(bool down);
    /// True from the moment the run begins.
    bool runStarted() const { return runStarted_; }
    /// The run began slowed by the game-speed option (the results mark it as assisted).
    bool assistedRun() const { return assistedRun_; }
    /// The run begins: 0.5 s after the level start or after the tutorial's Finish button.
    engine::Task StartGame();
    /// Activates the character in play and gives the virtual camera its follow point.
    void SetCharacterInfo();
    /// Fills levelXpPercentage from maxPercentage and maxExperienceLevel.
    void BuildLevelXpPercentage();

    // ---- Each frame (character_controller_input.cpp) ----
    void Update() override;
    void LateUpdate() override;
    /// A touch (or a jump key) began: jump unless it landed on an interface element (a key:
    /// unless a popup is up).
    void OnTouchBegin();
    /// A touch ended: the jump request and its hold end (a request not yet made still takes off
    /// at the next physics step, with no hold).
    void OnTouchEnded();

    // ---- HUD (character_controller_hud.cpp) ----
    /// Shows `currentScore` on the HUD.
    void ShowScore(int currentScore);
    /// Shows the run's coin count on the HUD.
    void ShowCoinsCollect(int currentCoinsCollected);
    /// Lights the HUD icon of a collected star or honey pot and notes honey pots.
    void ShowCollectedStar(engine::GameObject& temp);
    /// Shows the picture of the power-up `tmp` that was just taken.
    void ShowPowerUp(engine::GameObject& tmp);
    /// Starts the power-up picture's warning animation (half time).
    void AnimatePowerUpImage();
    /// Resets and stops the power-up picture's animation.
    void DonotAnimatePowerUpImage();
    /// Hides the power-up picture; the next coin conversion yields a speed boost.
    void DontShowPowerUp();
    /// One tick of the power-up timer's second half.
    void TurnOnTimerSound();
    /// At the finish: freezes the timer and slides in the time-bonus banner.
    void ShowTimerPanel();
    /// Slides the time-bonus banner away again (named delayed call "FadePanel").
    void FadePanel();

    // ---- Tutorial (character_controller_tutorial.cpp) ----
    /// Shows the next tutorial page; on the last page swaps Next for Finish.
    void TutorialNextButtonPressed();
    /// Closes the tutorial and begins the run.
    void FinishButtonPressed();

    // ---- Results (character_controller_results.cpp) ----
    /// Starts the results popup, 1 s after the finish.
    void ShowCompletionPopUp();
    /// Named delayed call "WaitForTime": slides the experience bar away, then the honey pots.
    void WaitForTime();
    /// After an unlock announcement on a completed run: the honey pots follow after 1 s.
    void WaitForTime1();
    /// Named delayed call "ShowHoneyPotPopUp": reveals the pots found, yellow, blue, red.
    void ShowHoneyPotPopUp();
    /// Named delayed call "WaitForHoneyPotPopUpToDiasable": closes the honey-pot popup.
    void WaitForHoneyPotPopUpToDiasable();
    /// Named delayed call "ProceedToNextScreen": slides the star group in and awards the stars.
    void ProceedToNextScreen();
    /// Shows the banner, the all-stars badge and the result buttons of `tmp`.
    void FinishPopUp(CompletionPopUp& tmp);
    /// Stars a score earns against the level's reference score: 0 to 3, thresholds by integer
    /// division (more than a third, more than half, more than the whole).
    static int StarsFor(int score, int referenceScore);

    // ---- Result buttons (character_controller_result_buttons.cpp) ----
    /// Keeps a completed run's whole result as soon as the run ends, before the results show it:
    /// the stars its score earns and the honey pots found (the save file), the level's first
    /// completion and, at a stage's first finish, the next stage. Once per run.
    void SaveCompletedRun();
    /// Every result button: locks the buttons (the result is already kept).
    void CompletionPopUpButtonPressed();
    /// At a level's first completion, writes the completion keys.
    void UpdateInfo();
    /// The replay button: the next level start plays the same level again.
    void ReplayPressed();
    /// The next button: the next level, or the stage selection after a stage's tenth level.
    void NextButtonPressed();
    /// Leaves the level scene for scene `sceneNumber` through the loading screen.
    engine::Task NextScene(int sceneNumber);

    // ---- Experience (character_controller_experience.cpp) ----
    /// The run's experience as a share of one bar: the distance covered over the level's length,
    /// times this experience level's percentage.
    float CalculateXp();
    /// Fills `temp` from the stored experience with the run's gain (or, after an overflow, with
    /// the remainder alone) and goes on to the level-up or back to the results or game over.
    void GetExperience(ExperienceBar& temp);
    /// Shows the level-up popup, then searches the unlock tables.
    void LevelUp();
    /// The unlock search after a level-up, then the announcement or the hand-off.
    engine::Task CheckList();
    /// The first character unlocking at experience level `exp`: stored as unlocked; true if any.
    bool CheckCharacterList(int exp);
    /// The first item level unlocking at experience level `exp`: stored under its family; true if any.
    bool CheckItemList(int exp);
    /// Announces the unlock entry `objectToShow`; `yIndex` is the item level it unlocked.
    void UnlockItem(engine::GameObject& objectToShow, int yIndex);

    // ---- Game over and the in-level store (character_controller_game_over.cpp) ----
    /// Starts the game-over popup after a failed run (the music slows to pitch 0.5).
    void ShowGameOverPopUp();
    /// Fades the game-over buttons in and makes them pressable.
    void ActivateButtons();
    /// Keeps a failed run's honey pots in the save file as soon as the run ends. Once per run.
    void SaveFailedRun();
    /// The game-over buttons: lock and give the music back its pitch (the run is already kept).
    void DeactivateButtons();
    /// Closes the unlock announcement and resumes the results or the game-over popup.
    void SkipButtonPressed();
    /// Opens the in-level store behind the loading panel.
    void StoreButtonPressed();
    /// The store's back button: closes the store and resumes the flow it interrupted.
    void StoreClosed();
    /// The loading panel before the store.
    engine::Task ShowLoadingScene();
    /// Fills the loading panel's bar, then opens the store.
    engine::Task Loading();
    /// Swaps the loading panel for the store panel.
    engine::Task ShowStore();

    // ---- In-run effects called by the character (character_controller_obstacles.cpp) ----
    /// The lucky blast touched `coin`.
    void ConvertCoins(engine::GameObject& coin);
    /// A powered character broke `obs`.
    void BreakObstacle(engine::GameObject& obs);
    /// The cannon `tmp` threw the character.
    void CannonBlast(engine::GameObject& tmp);
    /// The spring board `tmp` threw the character.
    void SpringBlast(engine::GameObject& tmp);
    /// Makes the current map's obstacles passable (true) or solid (false).
    void ChangeOstaclesCollidersToTriggers(bool convert);

    // ---- Run report ----
    /// Records how the run ended ("finished", "killed", "border") in the run report.
    void ReportOutcome(const std::string& outcome);
    /// The controller on the main camera, or null.
    static CharacterControllerScript* Find();
    /// The character in play as world actors find it: the controller's roster entry at the
    /// "SelectedCharacter" preference (null when there is none).
    static engine::Ref<engine::GameObject> FindPlayer();

  private:
    /// The unlock one experience level brings (no object when it brings none).
    struct LevelUnlock {
        engine::GameObject* object = nullptr;  ///< the entry's announcement, named by its key
        int index = 0;                         ///< the matched threshold's place: the item level
        bool character = false;                ///< from the character table
    };
    /// The first character whose threshold is `level`, else the first item level.
    LevelUnlock UnlockOf(int level) const;
    /// The unlock's keys are written (a character unlocked, the family at this item level or higher).
    bool OnRecord(const LevelUnlock& unlock) const;
    /// The lowest experience level reached (1 up to the stored one) whose unlock is not written
    /// yet and was not announced in this scene; -1 when there is none.
    int FirstUnlockDue() const;
    /// Writes and announces the first unlock due; false when none is.
    bool AnnounceDueUnlock();

    void UpdateReport();
    /// Adds the time bonus to the character's running score.
    void KeepBonus(int bonus);
    /// The pointer that pressed (the first touch or the default pointer) is over the interface.
    bool PointerOverInterface() const;
    /// A popup, the in-level store or the tutorial is up.
    bool PopUpShown() const;

    /// The next step of the honey-pot reveal: pot `order[index]`, or the summary after the last.
    void RevealHoneyPot(std::vector<int> order, size_t index);
    /// Star `index` (0..2) of the award, or the finish step once a condition fails.
    void AwardStar(int index);
    /// The end of a fill: sparkle, then a level-up, the level-up popup or the hand-off.
    void FillComplete(float xp, ExperienceBar& temp);
    /// True at the last experience level that levelXpPercentage has an entry for.
    bool AtTopLevel() const;
    /// After an unlock: the results resume after 1 s, the game-over buttons after 0.5 s.
    void ResumeAfterAnnouncement();
    /// Hides the score, coins, stars and settings button before a popup.
    void HideHud();
    /// The audio source of the "BGMusic" object, or null.
    static engine::AudioSource* BackgroundMusic();
    /// The level's results section of the run report.
    static nlohmann::json& Results();

    engine::Ref<CharacterScript> currentScript_;
    int starsTaken_ = 0, honeyPotsTaken_ = 0, powerUpsTaken_ = 0;
    bool runStarted_ = false;
    bool assistedRun_ = false;
    int seenAssistChanges_ = -1;
    bool resultRecorded_ = false;       // a result button or game-over button has been pressed
    bool resultSaved_ = false;          // the run's result is in the save file and the preferences
    std::array<bool, 3> runPots_{};     // the honey pots the run found (yellow, blue, red), once saved
    int stageKeyBefore_ = 0;            // the stage key before the run's result was kept
    std::vector<int> announcedLevels_;  // experience levels whose unlock this scene announced
};

}  // namespace game
