/*
 * Maps a power-up family's name to its preference keys through a small fixed table.
 */
#include "game/menus/store_family_keys.h"

#include "game/state/pref_keys.h"

namespace game {

// The table is static, so the returned pointer stays valid; callers must handle nullptr for an
// unknown name.
const FamilyKeys* FamilyKeysOf(std::string_view family) {
    static const FamilyKeys table[] = {
        {keys::ItemFamilies[0], keys::MagnetLevels, keys::MagnetIndex},
        {keys::ItemFamilies[1], keys::BigPotionLevels, keys::BigPotionIndex},
        {keys::ItemFamilies[2], keys::FireballLevels, keys::FireballIndex},
        {keys::ItemFamilies[3], keys::LuckyBlastLevels, keys::LuckyBlastIndex},
    };
    for (const FamilyKeys& f : table)
        if (f.family == family) return &f;
    return nullptr;
}

}  // namespace game
