/*
 * Checks that the static Prefs calls go to whichever PreferenceStore is bound, and that without
 * one they read defaults and drop writes. The binding outlives a single test, so the fixture
 * clears it after each.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

class PrefsTest : public ::testing::Test {
  protected:
    // The stores are locals of the test bodies and are gone by now, so a binding left in place
    // would point to a dead object in the next test.
    void TearDown() override {
        Prefs::Bind(nullptr);
        Log::EndCapture();
    }
};

TEST_F(PrefsTest, UnboundReadsDefaultsAndDropsWritesWithOneWarning) {
    Prefs::Bind(nullptr);
    Log::BeginCapture();
    Prefs::SetInt("TotalCoins", 10);
    Prefs::SetFloat("Experience", 0.5f);
    Prefs::SetString("stage", "Hills0");
    Prefs::DeleteAll();
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 0);
    EXPECT_EQ(Prefs::GetFloat("Experience"), 0.0f);
    EXPECT_EQ(Prefs::GetString("stage"), "");
    EXPECT_FALSE(Prefs::HasKey("TotalCoins"));
    const auto& lines = Log::Captured();
    // Four writes and four reads went unserved, yet the warning appears once.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("no store bound") != std::string::npos; }),
        1);
}

TEST_F(PrefsTest, ForwardsToTheBoundStore) {
    TempFolder folder;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(PreferenceStore::PathIn(folder.folder)));
    Prefs::Bind(&store);
    EXPECT_EQ(Prefs::Bound(), &store);

    // The missing key reads as 0, so this stores 25.
    Prefs::SetInt("TotalCoins", Prefs::GetInt("TotalCoins") + 25);
    Prefs::SetFloat("Experience", 0.75f);
    Prefs::SetString("stage", "Hills0");
    EXPECT_EQ(store.GetInt("TotalCoins"), 25);
    EXPECT_EQ(Prefs::GetFloat("Experience"), 0.75f);
    EXPECT_EQ(Prefs::GetString("stage"), "Hills0");
    EXPECT_TRUE(Prefs::HasKey("Experience"));
    Prefs::DeleteKey("stage");
    EXPECT_FALSE(Prefs::HasKey("stage"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("TotalCoins"));
}

TEST_F(PrefsTest, RebindingSwitchesStores) {
    PreferenceStore first, second;
    ASSERT_TRUE(first.Open(std::string(PreferenceStore::inMemory)));
    ASSERT_TRUE(second.Open(std::string(PreferenceStore::inMemory)));
    Prefs::Bind(&first);
    Prefs::SetInt("SelectedCharacter", 2);
    Prefs::Bind(&second);
    // The second store has no such key, so 0 shows that the first one's value did not come along.
    EXPECT_EQ(Prefs::GetInt("SelectedCharacter"), 0);
    Prefs::Bind(&first);
    EXPECT_EQ(Prefs::GetInt("SelectedCharacter"), 2);
}

}  // namespace
}  // namespace engine
