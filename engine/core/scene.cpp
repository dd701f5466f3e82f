/*
 * Keeps ownership and order apart: objects_ owns every object, while roots_ holds plain pointers
 * in scene order, and both path and name searches start from the roots.
 */
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() = default;

GameObject& Scene::Adopt(std::unique_ptr<GameObject> obj) {
    GameObject& ref = *obj;
    ref.scene_ = this;
    OrderChanged();
    // The parent must be set before adoption, or a child would be listed as a root as well.
    if (!ref.transform().Parent()) roots_.push_back(&ref);
    objects_.push_back(std::move(obj));
    return ref;
}

std::unique_ptr<GameObject> Scene::Release(GameObject& obj) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &obj; });
    if (it == objects_.end()) return nullptr;
    // Moved out first, so the erase destroys only an empty pointer.
    std::unique_ptr<GameObject> out = std::move(*it);
    objects_.erase(it);
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
    return out;
}

std::vector<GameObject*> Scene::Roots() const {
    return roots_;
}

GameObject* Scene::FindPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto* r : roots_) {
        // Roots may share a name: if the rest of the path fails under one, the next is tried.
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindByName(std::string_view n, bool includeInactive) const {
    GameObject* found = nullptr;
    ForEach([&](GameObject& o) {
        // ForEach cannot stop early, so `!found` keeps the first match.
        if (!found && o.name == n && (includeInactive || o.activeInHierarchy())) found = &o;
    });
    return found;
}

}  // namespace engine
