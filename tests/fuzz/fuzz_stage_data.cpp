// Any bytes into the stage record decoder: it must return, never crash; records it decodes must
// encode and decode to the same records.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "game/state/my_stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = game::DecodeStageData(std::span<const std::uint8_t>(data, size));
    if (!decoded.Ok()) return 0;
    const auto again = game::DecodeStageData(game::EncodeStageData(decoded.Value()));
    if (!again.Ok() || again.Value() != decoded.Value()) {
        std::fprintf(stderr, "stage records do not survive encoding: %s\n",
                     again.Ok() ? "other values" : again.Error().Describe().c_str());
        std::abort();
    }
    return 0;
}
