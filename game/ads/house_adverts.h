#pragma once

#include <string>

#include "engine/ads/ad.h"

namespace game {

class MobAdsNetwork;

/// The game's own adverts, drawn by the local ad network, say only what is true for the player
/// who sees them: the ones that announce a stage are worded for a player who has it open and for
/// one who has not opened it yet.
namespace house_adverts {

/// Whether stage `stage` (0 = the first) is open for this player, as the stage selection would
/// show it: from the stage records of this run, or before any were loaded from the save file,
/// read without changing it. No save file, or one that cannot be read: only the first stage.
bool StageOpen(int stage);

/// The creative for an advert of `kind` that `wrapper` asks for now: its locked-stage creative
/// while its promoted stage is not open yet; otherwise empty (the network's own).
std::string CreativeFor(engine::ads::AdKind kind, const MobAdsNetwork& wrapper);

}  // namespace house_adverts
}  // namespace game
