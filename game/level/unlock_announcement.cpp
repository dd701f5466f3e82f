/*
 * Names the announcement's references for the registry; the class has no behaviour itself, so
 * other code has to fill and show it.
 */
#include "game/level/unlock_announcement.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

BRAMBLE_COMPONENT(UnlockAnnouncement) {
    r.Field("message", &UnlockAnnouncement::message)
        .Field("image", &UnlockAnnouncement::image)
        .Field("coinImage", &UnlockAnnouncement::coinImage);
}

}  // namespace game
