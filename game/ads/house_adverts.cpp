#include "game/ads/house_adverts.h"

#include <vector>

#include "game/ads/mob_ads_network.h"
#include "game/state/file_save_and_load.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/my_stage_data.h"

namespace game::house_adverts {

namespace {

bool OpenIn(const std::vector<MyStageData>& records, int stage) {
    return stage >= 0 && static_cast<size_t>(stage) < records.size() &&
           records[static_cast<size_t>(stage)].currentStageActive;
}

}  // namespace

bool StageOpen(int stage) {
    if (stage == 0) return true;  // the first run opens it before anything is shown
    // The records of this run are the newest: every save of the run goes through them.
    if (!FileSaveAndLoad::myStageData.empty()) return OpenIn(FileSaveAndLoad::myStageData, stage);
    SaveFileBytes file = ReadSaveFile(FileSaveAndLoad::SaveFilePath());
    if (file.outcome != SaveFileRead::Read) return false;
    auto decoded = DecodeStageData(file.bytes);
    return decoded.Ok() && OpenIn(decoded.Value(), stage);
}

std::string CreativeFor(engine::ads::AdKind kind, const MobAdsNetwork& wrapper) {
    using engine::ads::AdKind;
    const std::string* locked = kind == AdKind::Banner         ? &wrapper.lockedStageBanner
                                : kind == AdKind::Interstitial ? &wrapper.lockedStageInterstitial
                                                               : nullptr;
    if (!locked || locked->empty() || StageOpen(wrapper.promotedStage)) return {};
    return *locked;
}

}  // namespace game::house_adverts
