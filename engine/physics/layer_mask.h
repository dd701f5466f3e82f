#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/core/field_traits.h"

namespace engine {

/// Number of physics layers; a scene object's `layer` is one of 0..kLayerCount-1.
inline constexpr int kLayerCount = 32;

/// A set of physics layers, bit n standing for layer n; what a query looks for. In content it is
/// a list of layer numbers or layer names from project.json: "WhatIsGround": [13, "Platform"].
struct LayerMask {
    /// The bits, layer n = 1 << n.
    std::uint32_t value = 0;

    /// The empty mask.
    constexpr LayerMask() = default;
    /// A mask from bits given as an int (`1 << 13`).
    constexpr LayerMask(int bits) : value(static_cast<std::uint32_t>(bits)) {}
    /// A mask from bits.
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}

    /// Every layer.
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    /// The mask of the given layer numbers (numbers outside 0..31 are left out).
    static LayerMask Of(std::initializer_list<int> layers);
    /// The layer number of a name from project.json's "layers", or -1 if there is none.
    static int NameToLayer(std::string_view name);

    /// True if layer `layer` (0..31) is in the mask.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value >> static_cast<unsigned>(layer)) & 1u;
    }
    constexpr bool operator==(const LayerMask&) const = default;
};

/// Reads a layer mask from content: a list of layer numbers 0..31 or layer names.
template <>
struct FieldTraits<LayerMask> {
    /// Reads the value of field `f`; a ContentError names the place otherwise.
    static void Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
