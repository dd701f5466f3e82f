// Unlocks at a new experience level: the search of the character and item tables and the
// announcement in one of its four layouts.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/run_report.h"
#include "engine/prefs/prefs.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/character_controller_script.h"
#include "game/level/popup_steps.h"
#include "game/level/unlock_announcement.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {

using popup_steps::PlayEffect;

namespace {

using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;

// Gives null for a missing list, a negative index or one past the end, so callers can pass an
// unknown item's null list and an unchecked threshold place. With three sprites, index 2 yields
// the last and index 3 yields null.
std::shared_ptr<engine::Sprite> At(const SpriteList* list, int index) {
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(index)];
}

void ShowButton(engine::GameObject* obj) {
    if (!obj) return;
    obj->SetActive(true);
    if (auto* button = obj->GetComponent<engine::Button>()) button->interactable = true;
}

}  // namespace

// Stops at the first threshold equal to exp, so one call unlocks at most one character. The match
// is exact: with thresholds 3 and 6, exp 4 finds nothing, and yArea and unlockedItem keep their
// earlier values.
bool CharacterControllerScript::CheckCharacterList(int exp) {
    for (auto& entry : characterArray.characterData)
        for (size_t j = 0; j < entry.experienceData.size(); ++j)
            if (entry.experienceData[j].requiredExperience == exp && entry.mainObject) {
                engine::Prefs::SetInt(entry.mainObject->name, 1);
                yArea = static_cast<int>(j);
                unlockedItem = entry.mainObject;
                return true;
            }
    return false;
}

bool CharacterControllerScript::CheckItemList(int exp) {
    for (auto& entry : itemArray.itemData)
        for (size_t j = 0; j < entry.experienceData.size(); ++j)
            if (entry.experienceData[j].requiredExperience == exp && entry.mainObject) {
                // The family's key holds the highest item level unlocked: the threshold's place
                // (never lowered by an earlier level's unlock that comes late).
                const std::string& key = entry.mainObject->name;
                const int held = engine::Prefs::HasKey(key) ? engine::Prefs::GetInt(key) : -1;
                if (static_cast<int>(j) > held) engine::Prefs::SetInt(key, static_cast<int>(j));
                yArea = static_cast<int>(j);
                unlockedItem = entry.mainObject;
                return true;
            }
    return false;
}

CharacterControllerScript::LevelUnlock CharacterControllerScript::UnlockOf(int level) const {
    // Characters before items, the first match of each table: at most one unlock per level.
    for (const auto& entry : characterArray.characterData)
        for (size_t j = 0; j < entry.experienceData.size(); ++j)
            if (entry.experienceData[j].requiredExperience == level && entry.mainObject)
                return {entry.mainObject.get(), static_cast<int>(j), true};
    for (const auto& entry : itemArray.itemData)
        for (size_t j = 0; j < entry.experienceData.size(); ++j)
            if (entry.experienceData[j].requiredExperience == level && entry.mainObject)
                return {entry.mainObject.get(), static_cast<int>(j), false};
    return {};
}

bool CharacterControllerScript::OnRecord(const LevelUnlock& unlock) const {
    const std::string& key = unlock.object->name;
    if (unlock.character) return engine::Prefs::GetInt(key) == 1;
    if (!engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key) < unlock.index) return false;
    // A speed-boost colour is owned by its own key, written with the announcement.
    if (unlock.object->name == "SpeedBoost")
        if (auto sprite = At(&speedBoostSprite, unlock.index))
            return engine::Prefs::GetInt(sprite->name) == 1;
    return true;
}

int CharacterControllerScript::FirstUnlockDue() const {
    // Every level reached counts, not only the last one of a run: a level-up whose run was cut
    // short (closed during the fill, or between the level's write and its unlock) unlocks here.
    // Level 0 is where every player starts; what it holds is no unlock.
    const int reached = engine::Prefs::GetInt(keys::ExperienceLevel);
    for (int level = 1; level <= reached; ++level) {
        if (std::find(announcedLevels_.begin(), announcedLevels_.end(), level) != announcedLevels_.end())
            continue;
        const LevelUnlock unlock = UnlockOf(level);
        if (unlock.object && !OnRecord(unlock)) return level;
    }
    return -1;
}

bool CharacterControllerScript::AnnounceDueUnlock() {
    const int level = FirstUnlockDue();
    if (level < 0) return false;
    // Once per level and scene, even when the store cannot keep the unlock.
    announcedLevels_.push_back(level);
    if (!CheckCharacterList(level) && !CheckItemList(level)) return false;
    if (!unlockedItem) return false;
    UnlockItem(*unlockedItem, yArea);
    return true;
}

void CharacterControllerScript::UnlockItem(engine::GameObject& objectToShow, int yIndex) {
    auto* parts = objectToShow.GetComponent<UnlockAnnouncement>();
    engine::Image* image = parts ? parts->image.get() : nullptr;
    engine::Text* message = parts ? parts->message.get() : nullptr;
    const std::string& name = objectToShow.name;
    auto say = [message](const std::string& text) {
        if (message) message->text = text;
    };

    if (objectToShow.CompareTag("Item")) {
        const SpriteList* list = name == "Magnet"        ? &magnetSprite
                                 : name == "Big Potion"  ? &bigPotionSprite
                                 : name == "Fireball"    ? &fireballSprite
                                 : name == "Lucky Blast" ? &luckyBlastSprite
                                                         : nullptr;
        if (image) {
            if (auto sprite = At(list, yIndex)) image->sprite = sprite;
            image->SetNativeSize();
        }
        say(name + " has been unlocked. Go to store for purchase.");
    } else if (objectToShow.CompareTag("OtherItem")) {
        if (name == "SpeedBoost") {
            if (auto sprite = At(&speedBoostSprite, yIndex)) {
                if (image) image->sprite = sprite;
                say((parts ? parts->NameOf(yIndex, sprite->name) : sprite->name) + " has been unlocked.");
                engine::Prefs::SetInt(sprite->name, 1);  // the colour is owned from now on
            }
            if (image) image->SetNativeSize();
        } else if (name == "CoinObject") {
            engine::Image* coin = parts ? parts->coinImage.get() : nullptr;
            if (auto sprite = At(&coinSprite, yIndex)) {
                if (coin) coin->sprite = sprite;
                say((parts ? parts->NameOf(yIndex, sprite->name) : sprite->name) + " has been unlocked.");
            }
            if (coin) coin->SetNativeSize();
        }
    }
    if (objectToShow.CompareTag("Character"))
        say("You have unlocked " + name + ". Go to store to select him.");

    nlohmann::json& unlocks = Results()["unlocks"];
    unlocks.push_back(name);
    PlayEffect(itemUnlockSound);
    objectToShow.SetActive(true);
    engine::Tween::Scale(objectToShow, 1, GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>(), shown = objectToShow.SelfRef()] {
            auto* c = self.get();
            if (!c || !shown) return;
            c->unlockedItem = shown;
            // A character or item waits for Skip or Store; the others move on by themselves.
            if (shown->CompareTag("Item") || shown->CompareTag("Character")) {
                ShowButton(c->storeButton.get());
                ShowButton(c->skipButton.get());
                Results()["announcementWaits"] = true;
            } else {
                c->Invoke("SkipButtonPressed", 2);
            }
        });
}

}  // namespace game
