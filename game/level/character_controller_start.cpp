// Level start: the map, the character in play, the tutorial gate and the start of the run.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/run_report.h"
#include "engine/core/time.h"
#include "engine/fx/virtual_camera.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/ghost_run.h"
#include "game/level/map_script.h"
#include "game/level/tutorial_panel.h"
#include "game/state/assist_options.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {

namespace {

bool ValidIndex(int i, size_t size) {
    return i >= 0 && static_cast<size_t>(i) < size;
}

/// The item levels the map set-up placed in `map` (the pickups' names), for the run report.
nlohmann::json PlacedItemLevels(engine::GameObject& map) {
    nlohmann::json out = nlohmann::json::array();
    std::vector<engine::Transform*> stack{&map.transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        const std::string& name = t->gameObject().name;
        for (auto* family :
             {&keys::MagnetLevels, &keys::BigPotionLevels, &keys::FireballLevels, &keys::LuckyBlastLevels})
            for (std::string_view level : *family)
                if (name == level && !t->gameObject().IsDestroying()) out.push_back(name);
        for (auto* child : t->Children()) stack.push_back(child);
    }
    return out;
}

}  // namespace

void CharacterControllerScript::Awake() {
    // The follow camera reads cameraMaxX in its Start, which may come before this one's.
    UseSelectedStage();
}

void CharacterControllerScript::UseSelectedStage() {
    if (!ValidIndex(GameManager::selectedStage, stageLevels.size())) return;
    const StageLevels& stage = stageLevels[static_cast<size_t>(GameManager::selectedStage)];
    levelMaps = stage.levelMaps;
    levelTimer = stage.levelTimer;
    totalLevelScore = stage.totalLevelScore;
    cameraMaxX = stage.cameraMaxX;
}

void CharacterControllerScript::Start() {
    // The report's level section is this level's from here on; a level played before in the same
    // run moves to the "levels" list.
    if (nlohmann::json& level = engine::RunReport::Section("level"); level.contains("level")) {
        nlohmann::json& played = engine::RunReport::Section("levels");
        if (!played.is_array()) played = nlohmann::json::array();
        played.push_back(level);
        level = nlohmann::json::object();
    }

    // 1. The forced aspect of the game's screens.
    if (auto* cam = gameObject().GetComponent<engine::Camera>())
        cam->SetAspect(GameManager::cameraAspect);
    else if (auto* mainCam = engine::Camera::main())
        mainCam->SetAspect(GameManager::cameraAspect);

    // 2. The player's game speed (a slower game is an assist option); game time only.
    seenAssistChanges_ = AssistOptions::Changes();
    const AssistOptions assist = AssistOptions::Load();
    engine::Time::SetGameSpeed(assist.SpeedFactor());

    // Run-time switches.
    timerStop = false;
    allStars = false;
    isLevelUp = false;
    hasLeveledUp = false;
    stopGame = true;
    count = convertCount;

    // 3. Experience percentages per experience level.
    BuildLevelXpPercentage();

    // 4. The HUD icons of the level's stars and honey pots.
    star.clear();
    if (starPanel)
        for (auto* child : starPanel->transform().Children()) star.push_back(child->gameObject().SelfRef());

    // 5. Which level map: a replay or a next level keeps the level number; otherwise the selection's.
    int n = -1;
    if (GameManager::replayButtonPressed) {
        GameManager::replayButtonPressed = false;
        n = GameManager::currentlevelNum;
    } else if (GameManager::nextButtonPressed) {
        GameManager::nextButtonPressed = false;
        n = GameManager::currentlevelNum;
    } else if (ValidIndex(GameManager::selectedLevel, levelMaps.size())) {
        n = GameManager::selectedLevel;
        GameManager::currentlevelNum = n;
    }

    // 6. Activate the map and let it adapt its pickups to the player's progress.
    if (ValidIndex(n, levelMaps.size()) && levelMaps[static_cast<size_t>(n)]) {
        engine::GameObject& map = *levelMaps[static_cast<size_t>(n)];
        map.SetActive(true);
        if (auto* g = ghost.get()) g->LevelStarting(map.name);
        if (auto* mapScript = map.GetComponent<MapScript>()) mapScript->SetMapProperties();
        levelMapObject = map.SelfRef();
        if (ValidIndex(n, levelTimer.size())) currentTime = levelTimer[static_cast<size_t>(n)];
    }

    // 7. Stage and level label, both counted from 1.
    if (auto* text = levelText ? levelText->GetComponent<engine::Text>() : nullptr)
        text->text = std::to_string(GameManager::selectedStage + 1) + "-" +
                     std::to_string(GameManager::currentlevelNum + 1);

    // 8. The level's reference score.
    if (ValidIndex(GameManager::currentlevelNum, totalLevelScore.size()))
        totalScore = totalLevelScore[static_cast<size_t>(GameManager::currentlevelNum)];
    starCount = 0;
    gameComplete = false;

    // 9. The character in play.
    SetCharacterInfo();

    nlohmann::json& level = engine::RunReport::Section("level");
    level["level"] = std::to_string(GameManager::selectedStage + 1) + "-" +
                     std::to_string(GameManager::currentlevelNum + 1);
    level["outcome"] = "running";
    if (currentCharacter) level["character"] = currentCharacter->name;
    if (levelMapObject) level["powerUpsPlaced"] = PlacedItemLevels(*levelMapObject);
    NoteAssistInReport(assist);
    UpdateReport();

    // 10. The tutorial is shown on the first level start ever; the run then begins from Finish.
    if (engine::Prefs::GetInt(keys::ShowTutorial) == 1) {
        StartCoroutine(StartGame());
    } else {
        engine::Prefs::SetInt(keys::ShowTutorial, 1);
        if (tutorialObject) tutorialObject->gameObject().SetActive(true);
    }
}

void CharacterControllerScript::BuildLevelXpPercentage() {
    levelXpPercentage.clear();
    newValue = maxPercentage;
    counter = 0;
    for (int k = 0; k < maxExperienceLevel; ++k) {
        if (counter == 0) {
            counter = 2;
            newValue -= 3;
        }
        levelXpPercentage.push_back(newValue);
        --counter;
    }
}

void CharacterControllerScript::SetCharacterInfo() {
    int selected = engine::Prefs::GetInt(keys::SelectedCharacter);
    if (!ValidIndex(selected, character.size()) || !character[static_cast<size_t>(selected)]) return;
    currentCharacter = character[static_cast<size_t>(selected)];
    currentCharacter->SetActive(true);
    if (auto* script = currentCharacter->GetComponent<CharacterScript>())
        currentScript_ = script->SelfRef<CharacterScript>();
    // The virtual camera follows the character's child 15.
    auto* vcam = cameraWork ? cameraWork->GetComponent<engine::VirtualCamera>() : nullptr;
    engine::Transform* point = currentCharacter->transform().GetChild(15);
    if (vcam && point) vcam->follow = point->gameObject().SelfRef();
    // However high a held jump or a launch throws it, the whole character stays in the view and
    // below the HUD's panels along the top of the screen.
    if (vcam) {
        vcam->keepInView = currentCharacter;
        vcam->keepClear.clear();
        for (const auto* panel :
             {&scorePanel, &coinsPanel, &starPanel, &levelText, &settingButton, &powerUpImage}) {
            const auto* rect = *panel ? (*panel)->GetComponent<engine::RectTransform>() : nullptr;
            if (!rect) continue;
            engine::Rect c = rect->Layout().CanvasBounds();
            vcam->keepClear.push_back({c.x / engine::kReferenceWidth, c.y / engine::kReferenceHeight,
                                       c.w / engine::kReferenceWidth, c.h / engine::kReferenceHeight});
        }
    }
}

engine::Task CharacterControllerScript::StartGame() {
    co_await engine::WaitForSeconds{0.5f};
    stopGame = false;
    if (currentCharacter) {
        if (auto* script = currentCharacter->GetComponent<CharacterScript>()) script->gameStart = true;
        if (auto* body = currentCharacter->GetComponent<engine::Rigidbody2D>())
            body->SetBodyType(engine::RigidbodyType2D::Dynamic);
        if (auto* anim = currentCharacter->GetComponent<engine::Animator>()) anim->SetEnabled(true);
        startingPosition = currentCharacter->transform().Position();
    }
    if (ValidIndex(GameManager::currentlevelNum, levelMaps.size()) &&
        levelMaps[static_cast<size_t>(GameManager::currentlevelNum)]) {
        engine::GameObject& map = *levelMaps[static_cast<size_t>(GameManager::currentlevelNum)];
        if (engine::Transform* strip = map.transform().Find("EndingStrip"))
            finishPosition = strip->Position();
    }
    runStarted_ = true;
    assistedRun_ = engine::Time::gameSpeed() < 1;
    UpdateReport();
}

void CharacterControllerScript::NoteAssistInReport(const AssistOptions& assist) {
    // Named only when an option is on, so a run without any reads as it always did.
    nlohmann::json& level = engine::RunReport::Section("level");
    if (nlohmann::json on = assist.ReportJson(); !on.empty())
        level["assist"] = std::move(on);
    else
        level.erase("assist");
}

void CharacterControllerScript::OnDestroy() {
    if (engine::Engine::Exists()) engine::Time::SetGameSpeed(1);
}

CharacterControllerScript* CharacterControllerScript::Find() {
    if (auto* cam = engine::Camera::main())
        if (auto* controller = cam->gameObject().GetComponent<CharacterControllerScript>()) return controller;
    if (!engine::Engine::Exists()) return nullptr;
    return engine::Engine::Get().FindObjectOfType<CharacterControllerScript>();
}

engine::Ref<engine::GameObject> CharacterControllerScript::FindPlayer() {
    CharacterControllerScript* controller = Find();
    int selected = engine::Prefs::GetInt(keys::SelectedCharacter);
    if (!controller || !ValidIndex(selected, controller->character.size())) return nullptr;
    return controller->character[static_cast<size_t>(selected)];
}

}  // namespace game
