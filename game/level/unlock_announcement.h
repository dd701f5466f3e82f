#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

/// The announcement of one unlock entry. Its object's name is the entry's preference key and its
/// tag picks the layout: "Character" (a message), "Item" (the item level's picture and a
/// message), "OtherItem" named "SpeedBoost" (the colour's picture and a message) or named
/// "CoinObject" (a separate coin picture and a message). Shown by scaling from 0 to 1.
class UnlockAnnouncement : public engine::Component {
  public:
    /// The message line.
    engine::Ref<engine::Text> message;
    /// The picture of an item level or speed-boost colour (the announcement's own image).
    engine::Ref<engine::Image> image;
    /// The coin picture of a "CoinObject" announcement.
    engine::Ref<engine::Image> coinImage;
    /// The names a player reads for the item levels, by level (the coin kinds, whose pictures have
    /// names of their own); where one is missing or empty, the message uses the picture's name.
    std::vector<std::string> names;

    /// The name of item level `index` as the message says it: `names[index]`, else `pictureName`.
    std::string NameOf(int index, const std::string& pictureName) const;
};

}  // namespace game
