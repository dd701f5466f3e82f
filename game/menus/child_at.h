#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

/// Child `index` of `obj` (by position, as the screens' layouts give them), or nullptr when
/// `obj` is null or has no such child.
inline engine::GameObject* ChildAt(engine::GameObject* obj, int index) {
    if (!obj || index < 0 || index >= obj->transform().ChildCount()) return nullptr;
    return &obj->transform().GetChild(index)->gameObject();
}

/// The first component T of `obj`, or nullptr when `obj` is null or has none.
template <class T>
T* ComponentOf(engine::GameObject* obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

}  // namespace game
