/*
 * Keeps the table of which layers collide and reads gravity and ignored pairs from JSON. FromJson
 * works on a local copy that starts with the defaults, resolves each layer through ReadLayer and
 * clears its bits through IgnoreLayerCollision. The copy reaches the caller only after the whole
 * section has passed, so a failed read leaves the caller's settings as they were.
 */
#include "engine/physics/physics_settings.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Keeps both the array index and the shift below 32: 13 gives 13, while -1 and 32 both give 0.
unsigned LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? static_cast<unsigned>(layer) : 0u;
}

// A layer given by number or by name; -1 if it is neither.
int ReadLayer(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        int l = j.get<int>();
        return l >= 0 && l < kLayerCount ? l : -1;
    }
    if (j.is_string()) return LayerMask::NameToLayer(j.get<std::string>());
    return -1;
}

}  // namespace

bool PhysicsSettings::LayersCollide(int a, int b) const {
    return (collides[LayerBit(a)] >> LayerBit(b)) & 1u;
}

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Both mirrored bits change together, so LayersCollide answers the same in either order.
    // Ignoring 13 and 14 clears bit 14 of row 13 and bit 13 of row 14; for [a, a] both writes hit
    // the same bit.
    unsigned la = LayerBit(a), lb = LayerBit(b);
    if (ignore) {
        collides[la] &= ~(1u << lb);
        collides[lb] &= ~(1u << la);
    } else {
        collides[la] |= 1u << lb;
        collides[lb] |= 1u << la;
    }
}

bool PhysicsSettings::FromJson(const nlohmann::json& section, PhysicsSettings& out, std::string& error,
                               const std::string& file) {
    PhysicsSettings s;
    auto fail = [&](const std::string& place, const std::string& expected, const nlohmann::json& got) {
        error = file + ": physics" + place + ": expected " + expected + ", got " + got.dump();
        return false;
    };
    if (section.is_null()) {
        out = s;
        return true;
    }
    if (!section.is_object()) return fail("", "an object", section);
    // Unknown keys are rejected, so a misspelled key is reported instead of silently leaving a
    // default in force.
    for (auto it = section.begin(); it != section.end(); ++it)
        if (it.key() != "gravity" && it.key() != "ignore")
            return fail("", "only the keys \"gravity\" and \"ignore\"", it.key());
    if (auto g = section.find("gravity"); g != section.end()) {
        if (!g->is_array() || g->size() != 2 || !(*g)[0].is_number() || !(*g)[1].is_number())
            return fail(".gravity", "[x, y]", *g);
        s.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>()};
    }
    if (auto ig = section.find("ignore"); ig != section.end()) {
        if (!ig->is_array()) return fail(".ignore", "a list of layer pairs", *ig);
        for (size_t i = 0; i < ig->size(); ++i) {
            const auto& pair = (*ig)[i];
            std::string place = ".ignore[" + std::to_string(i) + "]";
            if (!pair.is_array() || pair.size() != 2) return fail(place, "a pair of layers [a, b]", pair);
            int a = ReadLayer(pair[0]), b = ReadLayer(pair[1]);
            if (a < 0) return fail(place + "[0]", "a layer number 0..31 or a layer name", pair[0]);
            if (b < 0) return fail(place + "[1]", "a layer number 0..31 or a layer name", pair[1]);
            s.IgnoreLayerCollision(a, b);
        }
    }
    out = s;
    return true;
}

}  // namespace engine
