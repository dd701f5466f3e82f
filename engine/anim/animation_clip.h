#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/assets.h"
#include "engine/render/sprite.h"

namespace engine {

/// What a curve of a clip animates on the object at its path.
enum class AnimProperty {
    Position,  ///< local position: [x, y] or [x, y, z] (z kept when not given)
    Rotation,  ///< local rotation about z, degrees
    Scale,     ///< local scale: [x, y] or [x, y, z]
    Sprite,    ///< the picture of a SpriteRenderer, SpriteMeshPart or Image, by sprite name (no blending)
    Color,     ///< colour of a SpriteRenderer, SpriteMeshPart or Image/Text: [r, g, b] or [r, g, b, a]
    Alpha,     ///< the alpha of that colour alone
};

/// One key of a curve: a time and a value (numbers, or a sprite for Sprite curves).
struct Keyframe {
    /// Seconds from the start of the clip.
    float time = 0;
    /// The numbers (only the curve's first `components` are used).
    std::array<float, 4> value{};
    /// The picture, for sprite curves.
    std::shared_ptr<Sprite> sprite;
};

/// The keys of one property of one object, addressed by its path below the animated object
/// ("" = the object itself, "body/arm" = a grandchild).
struct AnimationCurve {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    int components = 1;          // numbers per key that are written (the rest is left alone)
    std::vector<Keyframe> keys;  // sorted by time

    /// Numbers at `t`: linear between keys, the end keys' values beyond them.
    std::array<float, 4> Evaluate(float t) const;
    /// The sprite at `t`: the last key at or before it (the first before the first key).
    const std::shared_ptr<Sprite>& EvaluateSprite(float t) const;
};

/// A keyframed animation: curves of the object's children's positions, rotations, scales,
/// sprites and colours. Content form (inside a controller file's "clips", or its own file
/// content/anim/clips/<name>.json):
///
///     {"length": 0.5, "loop": true, "curves": [
///         {"path": "body/leftLeg", "property": "rotation", "keys": [[0, -20], [0.25, 20], [0.5, -20]]},
///         {"path": "face", "property": "sprite", "keys": [[0, "faceRun"], [0.4, "faceBlink"]]},
///         {"path": "", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.5, [1, 0.5, 0.5, 1]]]}]}
class AnimationClip {
  public:
    /// The clip's name.
    std::string name;
    /// Seconds of one play (at least the last key's time unless given).
    float length = 0;
    /// Wraps around at the end; otherwise holds the last pose.
    bool loop = true;
    /// The animated properties.
    std::vector<AnimationCurve> curves;

    /// Reads a clip; throws ContentError naming `where` and the place in it.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& clipName,
                                                   const std::string& where);
};

template <>
struct AssetTraits<AnimationClip> {
    static constexpr const char* kind = "animclip";
};

/// The content name of a property ("position", "rotation", "scale", "sprite", "color", "alpha").
const char* AnimPropertyName(AnimProperty p);

}  // namespace engine
