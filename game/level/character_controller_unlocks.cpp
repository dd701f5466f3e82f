// Unlocks at a new experience level: the search of the character and item tables and the
// announcement in one of its four layouts.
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

namespace game {

using popup_steps::PlayEffect;

namespace {

using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;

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
                // The family's key holds the highest item level unlocked: the threshold's place.
                engine::Prefs::SetInt(entry.mainObject->name, static_cast<int>(j));
                yArea = static_cast<int>(j);
                unlockedItem = entry.mainObject;
                return true;
            }
    return false;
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
                say(sprite->name + " has been unlocked.");
                engine::Prefs::SetInt(sprite->name, 1);  // the colour is owned from now on
            }
            if (image) image->SetNativeSize();
        } else if (name == "CoinObject") {
            engine::Image* coin = parts ? parts->coinImage.get() : nullptr;
            if (auto sprite = At(&coinSprite, yIndex)) {
                if (coin) coin->sprite = sprite;
                say(sprite->name + " has been unlocked.");
            }
            if (coin) coin->SetNativeSize();
        }
    }
    if (objectToShow.CompareTag("Character"))
        say("You have unlocked" + name + ". Go to store to select him.");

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
