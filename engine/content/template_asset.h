#pragma once

#include "engine/core/assets.h"

namespace engine {

/// A stored object tree that can be copied into a scene (defined in content_loader.h). Fields that
/// name a template need only this.
struct Template;
template <>
struct AssetTraits<Template> {
    static constexpr const char* kind = "template";
};

}  // namespace engine
