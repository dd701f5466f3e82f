#pragma once

#include <string>

#include "engine/render/draw_list.h"

namespace engine {

/// Remembers the draw-layer index of the last name asked for, so drawing does not look the
/// name up every frame while the game may still change it at any time.
class SortingLayerCache {
  public:
    /// The index of `name` in the project's draw layers.
    int Get(const std::string& name) const {
        if (!valid_ || name != name_) {
            name_ = name;
            index_ = SortingLayerIndex(name);
            valid_ = true;
        }
        return index_;
    }

  private:
    mutable std::string name_;
    mutable int index_ = 0;
    mutable bool valid_ = false;
};

}  // namespace engine
