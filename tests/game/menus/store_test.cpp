// The store on the real store panel: the free starting items, item levels offered and bought,
// characters bought and put in play, the not-enough-coins lock, and price texts checked at load.
#include <fstream>

#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/menus/store_script.h"
#include "game/menus/whole_number.h"
#include "menus_fixture.h"
#include "tests/support/temp_folder.h"

namespace game::testing {
namespace {

using engine::Prefs;

class StoreTest : public MenusTest {
  protected:
    /// Copies the store panel and runs its start step.
    StoreScript& Open() {
        panel = Copy("Store Panel");
        EXPECT_TRUE(panel);
        Frame();
        return *panel->GetComponent<StoreScript>();
    }
    StoreItemEntry& Item(StoreScript& s, size_t i) { return *s.items().at(i); }
    StoreCharacterEntry& Character(StoreScript& s, size_t i) { return *s.characters().at(i); }
    static bool Shown(const engine::GameObject& o) { return o.activeSelf(); }
    template <class C>
    static bool Shown(const engine::Ref<C>& c) {
        return c->gameObject().activeSelf();
    }
    static bool Interactable(engine::GameObject& o) { return o.GetComponent<engine::Button>()->interactable; }
    /// The experience level each level slot of item family `family` requires, read from a copy
    /// of the store panel. It starts the test afresh: call it before setting preferences.
    std::vector<int> RequiredLevels(size_t family) {
        engine::GameObject* copy = Copy("Store Panel");
        EXPECT_TRUE(copy);
        std::vector<int> required;
        if (!copy) return required;
        Frame();
        for (auto& slot : copy->GetComponent<StoreScript>()->items().at(family)->levels)
            required.push_back(slot->RequiredLevel());
        TearDown();
        SetUp();
        return required;
    }
    /// Presses the items tab, as a player does before buying an item level.
    void ItemsTab() { At(*panel, "Board/Items Tab").GetComponent<engine::Button>()->Click(); }
    engine::GameObject* panel = nullptr;
};

TEST_F(StoreTest, FirstStartOnANewInstallGrantsTheStartingItems) {
    StoreScript& s = Open();
    // The roster in the level scene's order.
    ASSERT_EQ(s.characters().size(), 4u);
    const char* roster[] = {"Bramble", "Honeybee", "Fox", "Frog"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Character(s, i).UnlockKey(), roster[i]);
    // Character 0 is bought and in play; the others keep their locked look.
    StoreCharacterEntry& first = Character(s, 0);
    EXPECT_EQ(Prefs::GetInt(first.UnlockKey()), 1);
    EXPECT_EQ(Prefs::GetInt(first.PurchaseKey()), 1);
    // The select key does not mean "selected". It is 1 for a character that is bought but not in
    // play, whose select button is therefore shown, and 0 for the one in play.
    EXPECT_EQ(Prefs::GetInt(first.SelectKey()), 0);
    EXPECT_TRUE(Shown(*first.inPlayImage));
    EXPECT_FALSE(Shown(first.buyButton));
    EXPECT_FALSE(Shown(first.selectButton));
    EXPECT_FALSE(Shown(*first.lockImage));
    EXPECT_EQ(first.image->sprite, s.characterSelectedSprite);
    EXPECT_TRUE(Shown(*Character(s, 1).lockImage));
    EXPECT_FALSE(Shown(Character(s, 1).buyButton));
    // Level 0 of magnet, big potion and fireball bought, recorded with price index 1.
    for (auto [key, index] : {std::pair{"magnet", "MagnetIndex"},
                              {"bigPotion", "bigPotionIndex"},
                              {"fireball", "fireballIndex"}}) {
        EXPECT_EQ(Prefs::GetInt(key), 1) << key;
        // The index points at the price of the next level to buy: with level 0 bought it is 1.
        EXPECT_EQ(Prefs::GetInt(index), 1) << index;
    }
    for (size_t f = 0; f < 3; ++f) {
        EXPECT_TRUE(Shown(*Item(s, f).levelIndicator[0]));
        EXPECT_EQ(Item(s, f).levels[0]->picture->sprite, s.updateSprite);
    }
    // Experience 0 is below the lucky blast's first requirement: nothing to buy yet.
    EXPECT_EQ(Prefs::GetInt("luckyBlast"), 0);
    // An item that cannot be offered yet shows its hint in place of the buy button, and the two
    // swap once the experience is high enough.
    EXPECT_FALSE(Shown(Item(s, 3).buyButton));
    EXPECT_TRUE(Shown(*Item(s, 3).hint));
    EXPECT_EQ(s.experienceText->text, "0");
    EXPECT_EQ(s.coinText->text, "0");
}

TEST_F(StoreTest, TheLuckyBlastIsOfferedOnceItsRequiredLevelIsMet) {
    const int required = RequiredLevels(3).at(0);  // the template's requirement for lucky blast level 0
    ASSERT_GT(required, 0);
    for (int experience : {required - 1, required}) {
        SCOPED_TRACE(experience);
        TearDown();
        SetUp();
        Prefs::SetInt("ExperienceLevel", experience);
        StoreScript& s = Open();
        StoreItemEntry& lucky = Item(s, 3);
        const bool offered = experience >= required;
        EXPECT_EQ(Shown(lucky.buyButton), offered);
        EXPECT_EQ(Shown(*lucky.hint), !offered);
        EXPECT_EQ(Prefs::GetInt(lucky.levels[0]->OfferKey()), offered ? 1 : 0);
        EXPECT_EQ(Shown(lucky.levels[0]->picture), !offered);
        if (offered) {
            EXPECT_EQ(lucky.priceText->text, std::to_string(s.luckyBlastPrice[0]));
        }
    }
}

TEST_F(StoreTest, BuyingMagnetLevelOneWithExactlyItsPrice) {
    struct Case {
        const char* what;
        int familyKey, experience;
        bool nextOffered;
    };
    // The experience levels the store requires for magnet levels 1 and 2.
    const std::vector<int> required = RequiredLevels(0);
    ASSERT_LT(required.at(1), required.at(2));
    const Case cases[] = {{"level 2 not unlocked yet", 1, required[1], false},
                          {"level 2 offered next", 2, required[2], true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Prefs::SetInt("Magnet", c.familyKey);
        Prefs::SetInt("ExperienceLevel", c.experience);
        StoreScript& s = Open();
        // Exactly the price of level 1 in hand.
        Prefs::SetInt("TotalCoins", s.magnetPrice[1]);
        s.SetStoreObject();
        StoreItemEntry& magnet = Item(s, 0);
        ASSERT_EQ(magnet.priceText->text, std::to_string(s.magnetPrice[1]));
        ItemsTab();
        magnet.buyButton->Click();  // the button's own binding: ItemMoneyButtonPressed(0)
        EXPECT_EQ(Prefs::GetInt("TotalCoins"), 0);
        EXPECT_EQ(s.coinText->text, "0");
        EXPECT_EQ(Prefs::GetInt("magnet1"), 1);
        EXPECT_EQ(Prefs::GetInt("MagnetIndex"), 2);
        EXPECT_EQ(Prefs::GetInt(magnet.levels[1]->OfferKey()), 0);
        EXPECT_TRUE(Shown(*magnet.levelIndicator[1]));
        EXPECT_FALSE(Shown(*magnet.levelIndicator[0]));
        EXPECT_EQ(Shown(magnet.buyButton), c.nextOffered);
        EXPECT_EQ(Shown(*magnet.hint), !c.nextOffered);
        if (c.nextOffered) {
            EXPECT_EQ(magnet.priceText->text, std::to_string(s.magnetPrice[2]));
        }
    }
}

TEST_F(StoreTest, AFullyBoughtFamilyShowsNeitherButtonNorHint) {
    Prefs::SetInt("Fireball", 3);
    Prefs::SetInt("ExperienceLevel", 30);
    // A family has four levels, 0 to 3. All of them are marked here, so the start step finds
    // nothing left to offer.
    for (int k = 0; k < 4; ++k) Prefs::SetInt("Fireball Level " + std::to_string(k), 1);
    StoreScript& s = Open();
    StoreItemEntry& fireball = Item(s, 2);
    EXPECT_FALSE(Shown(fireball.buyButton));
    EXPECT_FALSE(Shown(*fireball.hint));
    EXPECT_TRUE(Shown(*fireball.levelIndicator[3]));
    EXPECT_EQ(Prefs::GetInt("fireball3"), 1);
    EXPECT_EQ(Prefs::GetInt("fireballIndex"), 3);  // level 3 leaves the index at 3
}

TEST_F(StoreTest, TooFewCoinsLockTheStoreUntilOkWithNothingSpent) {
    const int luckyBlastRequired = RequiredLevels(3).at(0);  // before any preference is set
    Prefs::SetInt("Honeybee", 1);
    Prefs::SetInt("ExperienceLevel", luckyBlastRequired);  // the lucky blast is offered
    StoreScript& s = Open();
    StoreCharacterEntry& bee = Character(s, 1);
    ASSERT_TRUE(Shown(bee.buyButton));
    // One coin short of the honeybee.
    const int coins = bee.Price() - 1;
    ASSERT_GE(coins, 0);
    Prefs::SetInt("TotalCoins", coins);
    s.SetStoreObject();
    // The chosen tab cannot be pressed before; the lock and OK leave every tab pressable after.
    bee.buyButton->Click();
    auto locked = [&](bool on) {
        EXPECT_EQ(Shown(*s.coinPopUp), on);
        for (auto& tab : s.buttonObject) EXPECT_EQ(Interactable(*tab), !on);
        EXPECT_EQ(Interactable(*s.backButton), !on);
        for (auto& view : s.scrollViewObject)
            EXPECT_EQ(view->GetComponent<engine::ScrollRect>()->vertical, !on);
        for (auto& b : s.paymentButtons) EXPECT_EQ(Interactable(*b), !on);
    };
    locked(true);
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), coins);
    EXPECT_EQ(Prefs::GetInt(bee.PurchaseKey()), 0);
    // The popup's own OK button unlocks everything.
    At(*panel, "Coin Pop Up/Panel/OK Button").GetComponent<engine::Button>()->Click();
    locked(false);
    // Too few coins for an item as well: its buttons lock too.
    ItemsTab();
    Prefs::SetInt("TotalCoins", 0);
    s.SetStoreObject();
    Item(s, 3).buyButton->Click();
    EXPECT_TRUE(Shown(*s.coinPopUp));
    EXPECT_FALSE(Interactable(Item(s, 3).buyButton->gameObject()));
    At(*panel, "Coin Pop Up/Panel/OK Button").GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Interactable(Item(s, 3).buyButton->gameObject()));
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 0);
    EXPECT_EQ(Prefs::GetInt("luckyBlast"), 0);
}

TEST_F(StoreTest, ABoughtCharacterIsSelectableAndSelectingItSwapsTheOneInPlay) {
    Prefs::SetInt("Honeybee", 1);
    StoreScript& s = Open();
    StoreCharacterEntry &bramble = Character(s, 0), &bee = Character(s, 1);
    Prefs::SetInt("TotalCoins", bee.Price());  // exactly enough
    s.SetStoreObject();
    bee.buyButton->Click();
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 0);
    EXPECT_EQ(Prefs::GetInt(bee.PurchaseKey()), 1);
    EXPECT_EQ(Prefs::GetInt(bee.SelectKey()), 1);
    EXPECT_TRUE(Shown(bee.selectButton));
    EXPECT_FALSE(Shown(*bee.inPlayImage));
    EXPECT_EQ(Prefs::GetInt("SelectedCharacter"), 0);  // bought, not yet in play
    EXPECT_TRUE(Shown(*bramble.inPlayImage));

    bee.selectButton->Click();
    EXPECT_EQ(Prefs::GetInt("SelectedCharacter"), 1);
    EXPECT_FALSE(Shown(bee.selectButton));
    EXPECT_TRUE(Shown(*bee.inPlayImage));
    EXPECT_EQ(Prefs::GetInt(bee.SelectKey()), 0);
    EXPECT_TRUE(Shown(bramble.selectButton));
    EXPECT_FALSE(Shown(*bramble.inPlayImage));
    EXPECT_EQ(Prefs::GetInt(bramble.SelectKey()), 1);
    // Characters not bought are left alone.
    EXPECT_FALSE(Shown(Character(s, 2).selectButton));
    EXPECT_EQ(Prefs::GetInt(Character(s, 2).SelectKey()), 0);
}

// Lists, tab buttons and sprites share one index: 0 for characters, 1 for items. The chosen tab
// cannot be pressed again, and each tab has an on and an off picture of its own.
TEST_F(StoreTest, TabsSwapPicturesListsAndWhichCanBePressed) {
    StoreScript& s = Open();
    At(*panel, "Board/Items Tab").GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(Shown(*s.scrollViewObject[0]));
    EXPECT_TRUE(Shown(*s.scrollViewObject[1]));
    EXPECT_FALSE(Interactable(*s.buttonObject[1]));
    EXPECT_TRUE(Interactable(*s.buttonObject[0]));
    EXPECT_EQ(s.buttonObject[1]->GetComponent<engine::Image>()->sprite, s.buttonOnSprite[1]);
    EXPECT_EQ(s.buttonObject[0]->GetComponent<engine::Image>()->sprite, s.buttonOffSprite[0]);
}

TEST(WholeNumber, OnlyWholeNumbersAreRead) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The whole text has to be the number. Spaces around it and a minus sign are accepted, but
    // "12a" is refused instead of being read as 12. The last case has only digits and is refused
    // because it does not fit in an int.
    const Case cases[] = {{"1500", 1500},
                          {" 20 ", 20},
                          {"-3", -3},
                          {"0", 0},
                          {"", std::nullopt},
                          {"12a", std::nullopt},
                          {"1.5", std::nullopt},
                          {"Lv 4", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(StoreTest, APriceTextThatIsNoWholeNumberStopsTheLoad) {
    // A content folder whose store panel has a price written as words.
    TempFolder temp{"bramble-store"};
    namespace fs = std::filesystem;
    fs::path root = temp.folder / "content";
    fs::create_directories(root / "templates");
    fs::create_directory_symlink(fs::path(BRAMBLE_SOURCE_DIR) / "content" / "art", root / "art");
    fs::create_directory_symlink(fs::path(BRAMBLE_SOURCE_DIR) / "content" / "fonts", root / "fonts");
    // The free-coins offer the store panel holds.
    fs::create_symlink(fs::path(BRAMBLE_SOURCE_DIR) / "content" / "templates" / "Free Coins Offer.json",
                       root / "templates" / "Free Coins Offer.json");
    std::ifstream in(fs::path(BRAMBLE_SOURCE_DIR) / "content" / "templates" / "Store Panel.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fox's price: the first text after its buy button.
    auto button = text.find("\"name\": \"Fox Buy\"");
    ASSERT_NE(button, std::string::npos);
    const std::string key = "\"text\": \"";
    auto at = text.find(key, button);
    ASSERT_NE(at, std::string::npos);
    at += key.size();
    auto end = text.find('"', at);
    ASSERT_TRUE(ParseWholeNumber(text.substr(at, end - at))) << text.substr(at, end - at);
    text.replace(at, end - at, "lots");
    std::ofstream(root / "templates" / "Store Panel.json") << text;
    engine::Assets::SetContentRoot(root);
    engine::Log::BeginCapture();
    std::string error;
    auto t = engine::Assets::Load<engine::Template>("Store Panel", error);
    ASSERT_TRUE(t) << error;
    engine::GameObject* copy = engine->Instantiate(*t, {}, 0, &canvas->transform());
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(engine::Log::SawPart(
        "Fox, StoreCharacterEntry: the price text must be a whole number, got \"lots\""));
    engine::Assets::SetContentRoot(BRAMBLE_SOURCE_DIR "/content");
}

}  // namespace
}  // namespace game::testing
