// The tags the code uses are the project's tags: a misspelt constant would never match.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/state/tags.h"

namespace game {
namespace {

TEST(TagsTest, EveryTagOfTheCodeIsInTheProjectsTagList) {
    std::ifstream in(std::string(BRAMBLE_SOURCE_DIR) + "/content/project.json");
    ASSERT_TRUE(in) << "content/project.json";
    auto project = nlohmann::json::parse(in);
    std::set<std::string> listed;
    for (const auto& t : project.at("tags")) listed.insert(t.get<std::string>());
    std::set<std::string_view> seen;
    for (std::string_view tag : tags::all) {
        EXPECT_TRUE(listed.count(std::string(tag))) << tag << " is not in the project's tags";
        EXPECT_TRUE(seen.insert(tag).second) << tag << " is listed twice";
    }
}

}  // namespace
}  // namespace game
