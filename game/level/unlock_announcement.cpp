/*
 * Binds the announcement's content fields and chooses the item name its message shows.
 */
#include "game/level/unlock_announcement.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

BRAMBLE_COMPONENT(UnlockAnnouncement) {
    r.Field("message", &UnlockAnnouncement::message)
        .Field("image", &UnlockAnnouncement::image)
        .Field("coinImage", &UnlockAnnouncement::coinImage)
        .Field("names", &UnlockAnnouncement::names);
}

std::string UnlockAnnouncement::NameOf(int index, const std::string& pictureName) const {
    // The bounds are checked before the element is read: with two names, index -1 or 2 falls
    // through to pictureName, as does an empty entry.
    if (index >= 0 && static_cast<size_t>(index) < names.size() && !names[static_cast<size_t>(index)].empty())
        return names[static_cast<size_t>(index)];
    return pictureName;
}

}  // namespace game
