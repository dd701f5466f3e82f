#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"

namespace engine {

namespace {
std::vector<Canvas*>& List() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

UiLayout Canvas::RootLayout() {
    UiLayout l;
    l.size = {kReferenceWidth, kReferenceHeight};
    l.pivot = {0.5f, 0.5f};
    l.toCanvas = UiMatrix::Trs({kReferenceWidth * 0.5f, kReferenceHeight * 0.5f}, 0, {1, 1});
    return l;
}

std::vector<Canvas*> Canvas::Roots() {
    std::vector<Canvas*> out;
    CollectRoots(out);
    return out;
}

void Canvas::CollectRoots(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : List()) {
        bool nested = false;
        for (const Transform* p = c->transform().Parent(); p && !nested; p = p->Parent())
            nested = p->gameObject().GetComponent<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    // By sorting order, equal orders in the order they were enabled: an insertion sort (a
    // handful of canvases) keeps them so without the buffer std::stable_sort takes.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortingOrder > out[j]->sortingOrder; --j)
            std::swap(out[j - 1], out[j]);
}

void Canvas::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void Canvas::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

// The list holds raw pointers, so a canvas destroyed while still listed would leave Roots reading
// freed memory.
Canvas::~Canvas() {
    OnDisable();
}

}  // namespace engine
