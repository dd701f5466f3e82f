// Binding the controller's curves to the objects they animate, the default pose, and writing
// each frame's pose.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

namespace {

using Values = std::array<float, 4>;

// Clip time for `time` seconds into a state.
float ClipTime(const AnimationClip& clip, float time) {
    // Without a length there is just the start to sample, and fmod by 0 would give NaN.
    if (clip.length <= 0) return 0;
    // A clip that does not loop stays on its last moment once it has ended, and on its first when
    // played backwards past the start.
    if (!clip.loop) return std::clamp(time, 0.0f, clip.length);
    float t = std::fmod(time, clip.length);
    // fmod keeps the sign of the time, so playing backwards needs a lift into the clip: -0.5 in a
    // 2 second clip becomes 1.5.
    return t < 0 ? t + clip.length : t;
}

// The numbers are the values of Binding::Kind, which is private to Animator and cannot be named
// here; reordering that enum means changing both switches. The casts are unchecked and rely on
// Bind setting kind and target together.
Color* ColorOf(Component& c, int kind) {
    switch (kind) {
        case 1:
            return &static_cast<SpriteRenderer&>(c).color;
        case 2:
            return &static_cast<SpriteMeshPart&>(c).color;
        case 3:
            return &static_cast<Graphic&>(c).color;
        default:
            // Not reached for a colour or alpha binding: Bind keeps those only with a target, and
            // then kind is 1 to 3. Callers use the result without a null test for that reason.
            return nullptr;
    }
}

std::shared_ptr<Sprite>* SpriteOf(Component& c, int kind) {
    switch (kind) {
        case 1:
            return &static_cast<SpriteRenderer&>(c).sprite;
        case 2:
            return &static_cast<SpriteMeshPart&>(c).sprite;
        case 3: {
            // Of the graphics only an Image has a sprite to set; for others the result is null,
            // which callers test.
            auto* image = dynamic_cast<Image*>(&c);
            return image ? &image->sprite : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

void Animator::EnsureBound() {
    if (!controller) return;
    Sync();
    // A bound controller has one list per state, even for states without a clip, so a different
    // size means binding is still to be done. Sync has to run first because it empties the list
    // for a new controller.
    if (curveBindings_.size() != controller->states.size()) Bind();
}

// Gives each pair of path and property a single binding, shared by the curves of all states, and
// notes for every state which binding each of its curves drives. The default pose is read here, so
// this has to run before the first pose is written.
void Animator::Bind() {
    bindings_.clear();
    curveBindings_.assign(controller->states.size(), {});
    std::map<std::pair<std::string, AnimProperty>, int> byKey;
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const auto& clip = controller->states[s].clip;
        if (!clip) continue;
        for (const AnimationCurve& curve : clip->curves) {
            auto key = std::make_pair(curve.path, curve.property);
            auto found = byKey.find(key);
            // If "run" and "jump" both move the same part, they get the same index. They then
            // share one default value and meet in one slot during a cross-fade. The index may be
            // -1 for a target already found missing.
            if (found != byKey.end()) {
                curveBindings_[s].push_back(found->second);
                continue;
            }
            // Resolve the object and, for pictures and colours, the component that shows it.
            Binding b;
            b.path = curve.path;
            b.property = curve.property;
            // An empty path means the animator's own object.
            Transform* t = curve.path.empty() ? &transform() : transform().Find(curve.path);
            bool needsTarget = curve.property == AnimProperty::Sprite ||
                               curve.property == AnimProperty::Color || curve.property == AnimProperty::Alpha;
            if (t && needsTarget) {
                GameObject& o = t->gameObject();
                // Only the first of these components found is driven, in this order, even if the
                // object has several.
                if (auto* r = o.GetComponent<SpriteRenderer>()) {
                    b.target = r->SelfRef();
                    b.kind = Binding::Kind::SpriteRenderer;
                } else if (auto* m = o.GetComponent<SpriteMeshPart>()) {
                    b.target = m->SelfRef();
                    b.kind = Binding::Kind::MeshPart;
                } else if (auto* g = o.GetComponent<Graphic>()) {
                    b.target = g->SelfRef();
                    b.kind = Binding::Kind::Graphic;
                }
            }
            if (!t || (needsTarget && !b.target)) {
                Log::Warning("animator on \"" + gameObject().name + "\": clip \"" + clip->name +
                             "\" animates " + AnimPropertyName(curve.property) + " of \"" + curve.path +
                             "\", which is not there");
                // Remembered as missing, so further curves for the same pair do not warn again.
                byKey[key] = -1;
                // The list must stay in step with the clip's curves, as EvaluatePose looks
                // bindings up by curve number; leaving an entry out would shift all the later
                // ones.
                curveBindings_[s].push_back(-1);
                continue;
            }
            b.object = t->gameObject().SelfRef();
            // Default pose: the value now
            Transform& tr = t->gameObject().transform();
            auto kind = static_cast<int>(b.kind);
            switch (curve.property) {
                case AnimProperty::Position: {
                    Vec3 p = tr.LocalPosition();
                    b.rest = {p.x, p.y, p.z, 0};
                    break;
                }
                case AnimProperty::Rotation:
                    b.rest = {tr.LocalRotation(), 0, 0, 0};
                    break;
                case AnimProperty::Scale: {
                    Vec3 p = tr.LocalScale();
                    b.rest = {p.x, p.y, p.z, 0};
                    break;
                }
                case AnimProperty::Sprite:
                    // For a graphic without a sprite the default stays null, and Write skips it by
                    // the same test.
                    if (auto* sp = SpriteOf(*b.target, kind)) b.restSprite = *sp;
                    break;
                case AnimProperty::Color:
                case AnimProperty::Alpha: {
                    Color c = *ColorOf(*b.target, kind);
                    b.rest = {c.r, c.g, c.b, c.a};
                    // Alpha is a value of its own in slot 0, where its curve and Write expect it,
                    // and not in the fourth slot as for a colour.
                    if (curve.property == AnimProperty::Alpha) b.rest = {c.a, 0, 0, 0};
                    break;
                }
            }
            int index = static_cast<int>(bindings_.size());
            bindings_.push_back(std::move(b));
            byKey[key] = index;
            curveBindings_[s].push_back(index);
        }
    }
}

void Animator::EvaluatePose() {
    // Samples of the current state (a) and, during a cross-fade, of the next one (b), each
    // starting from the default pose so a property animated by one side fades from rest.
    float w = next_ >= 0 && fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 0;
    // These lists run parallel to bindings_: values, sprites and a mark for what was sampled, one
    // set for each side of the fade.
    std::vector<Values> a(bindings_.size()), b(bindings_.size());
    std::vector<std::shared_ptr<Sprite>> sa(bindings_.size()), sb(bindings_.size());
    std::vector<char> ta(bindings_.size(), 0), tb(bindings_.size(), 0);
    for (size_t i = 0; i < bindings_.size(); ++i) {
        a[i] = b[i] = bindings_[i].rest;
        sa[i] = sb[i] = bindings_[i].restSprite;
    }
    auto sample = [&](int state, float time, std::vector<Values>& out,
                      std::vector<std::shared_ptr<Sprite>>& sprites, std::vector<char>& touched) {
        const auto& clip = controller->states[static_cast<size_t>(state)].clip;
        if (!clip) return;
        float t = ClipTime(*clip, time);
        for (size_t c = 0; c < clip->curves.size(); ++c) {
            int bi = curveBindings_[static_cast<size_t>(state)][c];
            if (bi < 0) continue;
            auto i = static_cast<size_t>(bi);
            const AnimationCurve& curve = clip->curves[c];
            // Marked per side, so a property counts as animated when either state of a cross-fade
            // drives it.
            touched[i] = 1;
            if (curve.property == AnimProperty::Sprite) {
                sprites[i] = curve.EvaluateSprite(t);
                continue;
            }
            Values v = curve.Evaluate(t);
            // Only the components the curve has are replaced. A curve with two of them leaves
            // slots 2 and 3 at the default pose, so a position moved in x and y keeps its z.
            for (size_t k = 0; k < static_cast<size_t>(curve.components); ++k) out[i][k] = v[k];
        }
    };
    sample(current_.state, current_.time, a, sa, ta);
    if (next_ >= 0) sample(next_, nextTime_, b, sb, tb);

    // Write what is animated now; what was animated before and no longer is goes back to rest.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& bd = bindings_[i];
        bd.touched = ta[i] || tb[i];
        // wasTouched gives a single write of the default after the last animated frame. Animated,
        // not, not leads to a write, a write of the default, then none, and the game's own value
        // is left alone from there on.
        if (!bd.touched && !bd.wasTouched) continue;
        if (bd.touched) {
            // Outside a fade w is 0 and this is the current state's value. For a property that
            // only the next state animates, a holds the default: from 0 towards 4 with w = 0.25
            // gives 1.
            for (size_t k = 0; k < 4; ++k) bd.value[k] = Lerp(a[i][k], b[i][k], w);
            // Sprites cannot be mixed, so the picture changes halfway through the fade.
            bd.sprite = w >= 0.5f ? sb[i] : sa[i];
        } else {
            bd.value = bd.rest;
            bd.sprite = bd.restSprite;
        }
        bd.wasTouched = bd.touched;
        Write(bd);
    }
}

void Animator::Write(Binding& bd) {
    // The object is held by reference and tested at each write, since a binding stays in the list
    // when its object is no longer there.
    if (!bd.object) return;
    Transform& tr = bd.object->transform();
    const Values& v = bd.value;
    auto kind = static_cast<int>(bd.kind);
    switch (bd.property) {
        case AnimProperty::Position:
            tr.SetLocalPosition({v[0], v[1], v[2]});
            break;
        case AnimProperty::Rotation:
            tr.SetLocalRotation(v[0]);
            break;
        case AnimProperty::Scale:
            tr.SetLocalScale({v[0], v[1], v[2]});
            break;
        case AnimProperty::Sprite:
            if (bd.target)
                if (auto* sp = SpriteOf(*bd.target, kind)) *sp = bd.sprite;
            break;
        case AnimProperty::Color:
            if (bd.target) *ColorOf(*bd.target, kind) = {v[0], v[1], v[2], v[3]};
            break;
        case AnimProperty::Alpha:
            // Sets the alpha alone, so red, green and blue stay as the game or a colour curve left
            // them.
            if (bd.target) ColorOf(*bd.target, kind)->a = v[0];
            break;
    }
}

// Writes every binding, including those the playing states do not animate, so values the game set
// on such properties are replaced as well.
void Animator::RestorePose() {
    for (Binding& bd : bindings_) {
        bd.value = bd.rest;
        bd.sprite = bd.restSprite;
        // The default is already written, so the next EvaluatePose need not write it again for
        // properties that are not animated.
        bd.touched = bd.wasTouched = false;
        Write(bd);
    }
}

}  // namespace engine
