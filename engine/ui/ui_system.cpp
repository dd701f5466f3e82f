/*
 * Walks the object trees of the canvases, both to find the graphics under a point and to draw
 * them. Both uses share one walk in drawing order, so the hit test can take the last graphic
 * visited as the topmost. BeginFrame turns touches, or the mouse when there are none, into
 * presses, drags and clicks. A press remembers the button and scroll view found above the hit
 * graphic, and later events of the same pointer act on those. Once a press becomes a drag it gives
 * up its button, so it scrolls and does not click.
 */
#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/draw_list.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Without a clip so far, b is the whole result. Otherwise the overlap: {0, 0, 100, 50} and {80,
// 20, 60, 60} give corners (80, 20) and (100, 50), so {80, 20, 20, 30}. Rectangles that do not
// meet give a width or height of 0, not a negative one.
std::optional<Rect> Intersect(std::optional<Rect> a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Visits every active object under each canvas in drawing order with its layout and clip.
template <class Fn>
void Walk(const Transform& t, const UiLayout& layout, std::optional<Rect> clip, int order, Fn& fn) {
    GameObject& obj = t.gameObject();
    // The object itself gets the clip from above; its own mask narrows the clip for its
    // descendants only. Since clip is passed by value, siblings are not affected.
    fn(obj, layout, clip, order);
    if (auto* mask = obj.GetComponent<RectMask2D>(); mask && mask->enabled())
        clip = Intersect(clip, layout.CanvasBounds());
    // An inactive child is skipped with its whole subtree. Parents come before children and
    // earlier siblings before later ones.
    for (Transform* child : t.Children())
        if (child->gameObject().activeSelf()) Walk(*child, LayoutInParent(*child, layout), clip, order, fn);
}

template <class Fn>
void WalkCanvases(Fn&& fn) {
    // The root canvases, gathered anew each walk into a list kept for the next (main thread only;
    // a walk does not start another).
    static std::vector<Canvas*> roots;
    Canvas::CollectRoots(roots);
    for (Canvas* canvas : roots)
        Walk(canvas->transform(), Canvas::RootLayout(), std::nullopt, canvas->sortingOrder, fn);
}

// The first enabled T on `obj` or above it: the element that handles a press there.
template <class T>
T* HandlerAbove(GameObject& obj) {
    // A disabled handler does not end the search: the climb goes on to the parents.
    for (Transform* t = &obj.transform(); t; t = t->Parent())
        if (auto* h = t->gameObject().GetComponent<T>(); h && h->isActiveAndEnabled()) return h;
    return nullptr;
}

}  // namespace

std::vector<Graphic*> UI::RaycastAll(Vec2 screen) {
    Vec2 p = ScreenToCanvas(screen);
    std::vector<Graphic*> hits;
    // The point is in canvas units here, so it is compared with the reference size and not with
    // the screen size.
    if (p.x < 0 || p.y < 0 || p.x > kReferenceWidth || p.y > kReferenceHeight) return hits;  // in the bars
    WalkCanvases([&](GameObject& obj, const UiLayout& layout, std::optional<Rect> clip, int) {
        if (clip && !clip->Contains(p)) return;
        bool inside = false, tested = false;
        for (auto* g : obj.GetComponents<Graphic>()) {
            // Graphics that are disabled or not raycast targets let the press through to whatever
            // lies below.
            if (!g->raycastTarget || !g->enabled()) continue;
            // The layout is shared by all graphics of the object, so it is tested once at most,
            // and not at all when none of them takes raycasts.
            if (!tested) {
                inside = layout.Contains(p);
                tested = true;
            }
            if (inside) hits.push_back(g);
        }
    });
    std::reverse(hits.begin(), hits.end());  // drawn last = on top = first
    return hits;
}

Graphic* UI::Raycast(Vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

// True over any graphic that takes raycasts, whether or not a button handles it.
bool UI::IsPointerOverGameObject() {
    return Raycast(Input::mousePosition()) != nullptr;
}

bool UI::IsPointerOverGameObject(int fingerId) {
    const Touch* t = Input::FindTouch(fingerId);
    // A finger id with no current touch gives false.
    return t && Raycast(t->position) != nullptr;
}

// ---- pointers: presses, clicks and drags -----------------------------------------------------

struct UiSystem::Pointers {
    // Button and scroll view are held as Ref and looked up again at each event, because either may
    // be destroyed while the pointer is down. pressPos is in screen coordinates.
    struct Pointer {
        Vec2 pressPos;
        Ref<Button> button;
        Ref<ScrollRect> scroll;
        bool dragging = false;
    };
    std::map<int, Pointer> down;  // by finger id; the mouse is -1
};

UiSystem::UiSystem() : pointers_(std::make_unique<Pointers>()) {}
// Defined here, where Pointers is complete, because unique_ptr needs the full type to delete it.
UiSystem::~UiSystem() = default;

void UiSystem::BeginFrame() {
    auto& down = pointers_->down;
    auto press = [&](int id, Vec2 pos) {
        Pointers::Pointer p;
        p.pressPos = pos;
        if (Graphic* hit = UI::Raycast(pos)) {
            if (Button* b = HandlerAbove<Button>(hit->gameObject())) {
                p.button = b->SelfRef<Button>();
                if (b->interactable) b->SetPressed(true);
            }
            if (ScrollRect* s = HandlerAbove<ScrollRect>(hit->gameObject()))
                p.scroll = s->SelfRef<ScrollRect>();
        }
        // Stored even when nothing was hit. A finger that lands on empty space and slides onto a
        // button is then known when it lifts, and does not press that button afresh.
        down[id] = p;
    };
    auto move = [&](int id, Vec2 pos) {
        auto it = down.find(id);
        if (it == down.end()) return;
        Pointers::Pointer& p = it->second;
        ScrollRect* s = p.scroll.get();
        if (!s) return;
        // The distance is measured from the press point in screen units, and dragging then stays
        // set even if the pointer comes back.
        if (!p.dragging && (pos - p.pressPos).Length() >= dragThreshold) {
            // The press becomes a drag of the scroll view: the button under it will not click.
            p.dragging = true;
            if (Button* b = p.button.get()) b->SetPressed(false);
            p.button = nullptr;
            // The drag starts at the press point, so the distance covered before the threshold is
            // not lost: the Drag call below follows in the same event.
            s->BeginDrag(ScreenToCanvas(p.pressPos));
        }
        if (p.dragging) s->Drag(ScreenToCanvas(pos));
    };
    auto release = [&](int id, Vec2 pos, bool cancelled) {
        auto it = down.find(id);
        if (it == down.end()) return;
        // Copied before the erase, which destroys the entry. The pointer is thus already forgotten
        // when Click runs its handlers.
        Pointers::Pointer p = it->second;
        down.erase(it);
        if (p.dragging) {
            if (ScrollRect* s = p.scroll.get()) s->EndDrag();
            return;
        }
        Button* b = p.button.get();
        if (!b) return;
        b->SetPressed(false);
        if (cancelled) return;
        Graphic* hit = UI::Raycast(pos);
        // A click needs the topmost graphic at the release point to lead to the same button;
        // sliding off before letting go cancels it.
        if (hit && HandlerAbove<Button>(hit->gameObject()) == b) b->Click();
    };

    const auto& touches = Input::touches();
    InputSystem* input = InputSystem::Current();
    if (!touches.empty()) {
        for (const Touch& t : touches) {
            switch (t.phase) {
                case TouchPhase::Began:
                    press(t.fingerId, t.position);
                    break;
                case TouchPhase::Moved:
                    move(t.fingerId, t.position);
                    break;
                case TouchPhase::Stationary:
                    break;
                case TouchPhase::Ended:
                    // A tap that began and ended within one frame is still a tap.
                    if (!down.count(t.fingerId)) press(t.fingerId, t.position);
                    release(t.fingerId, t.position, false);
                    break;
                case TouchPhase::Canceled:
                    release(t.fingerId, t.position, true);
                    break;
            }
        }
    } else if (input) {
        // The real mouse only: jump keys press button 0 for the game, not for the interface.
        const auto& s = input->state();
        Vec2 pos = Input::mousePosition();
        if (s.mouseRawDown) press(-1, pos);
        // Runs every frame without touches; with no button held there is no entry and move returns
        // at once. The order press, move, release lets a press and release within one frame still
        // click.
        move(-1, pos);
        if (s.mouseRawUp) release(-1, pos, false);
    }
    // Fingers that vanished without an end (focus lost) release their presses.
    for (auto it = down.begin(); it != down.end();) {
        int id = it->first;
        // Stepped on first, because release erases the entry and would leave the iterator invalid.
        // The mouse, id -1, is left out as it has no touch. The empty position is not used, since
        // a cancelled release returns before its raycast.
        ++it;
        if (id >= 0 && !Input::FindTouch(id)) release(id, {}, true);
    }
}

void UiSystem::Interface() {
    if (!IsDrawingFrame()) return;
    WalkCanvases([](GameObject& obj, const UiLayout& layout, std::optional<Rect> clip, int order) {
        // The tint is set before this object's own graphics are drawn, so a target graphic on the
        // button's object has the current state's colour in this frame.
        if (auto* b = obj.GetComponent<Button>(); b && b->isActiveAndEnabled())
            if (Graphic* g = b->targetGraphic.get()) g->tint = b->StateColor();
        obj.VisitComponents<Graphic>([&](Graphic& g) {
            if (g.enabled()) g.Draw(layout, order, clip);
        });
    });
}

UiSystem& AddUiSystem(Engine& engine) {
    return engine.AddSystem(std::make_unique<UiSystem>());
}

}  // namespace engine
