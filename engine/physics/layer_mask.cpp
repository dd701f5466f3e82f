/*
 * Turns layer numbers and names into bit masks, with names looked up in the layer table of the
 * current project settings. Content reading uses the same lookup, so a layer's number and its name
 * set the same bit.
 */
#include "engine/physics/layer_mask.h"

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"

namespace engine {

LayerMask LayerMask::Of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers)
        if (l >= 0 && l < kLayerCount) m.value |= 1u << static_cast<unsigned>(l);
    return m;
}

int LayerMask::NameToLayer(std::string_view name) {
    const auto& layers = ProjectSettings::Current().layers;
    auto it = layers.find(std::string(name));
    return it == layers.end() ? -1 : it->second;
}

void FieldTraits<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx,
                                  std::string_view f) {
    constexpr std::string_view expected = "a list of layer numbers 0..31 or layer names";
    if (!j.is_array()) ctx.Fail(f, expected, j);
    LayerMask m;
    for (const auto& item : j) {
        // Unknown names come back as -1, and items of other kinds such as 1.5 or true leave it at
        // -1, so one range check covers them all.
        int layer = -1;
        if (item.is_number_integer())
            layer = item.get<int>();
        else if (item.is_string())
            layer = LayerMask::NameToLayer(item.get<std::string>());
        if (layer < 0 || layer >= kLayerCount) ctx.Fail(f, expected, item);
        m.value |= 1u << static_cast<unsigned>(layer);
    }
    out = m;
}

}  // namespace engine
