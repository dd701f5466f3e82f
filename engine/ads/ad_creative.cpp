#include "engine/ads/ad_creative.h"

#include <set>

#include "engine/ads/ad_network.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ads {
namespace {

// Searches depth first, starting with the root itself, so of several objects with the same name
// the first in child order is found.
GameObject* FindNamed(GameObject& root, std::string_view name) {
    if (root.name == name) return &root;
    for (Transform* child : root.transform().Children())
        if (GameObject* hit = FindNamed(child->gameObject(), name)) return hit;
    return nullptr;
}

// A missing callback, object or Button is skipped silently, so a template may leave out either
// button.
void Wire(GameObject& root, std::string_view name, std::function<void()> fn) {
    if (!fn) return;
    if (GameObject* o = FindNamed(root, name))
        if (auto* b = o->GetComponent<Button>()) b->AddListener(std::move(fn));
}

}  // namespace

AdCreative::AdCreative(const std::string& templateName, std::function<void()> onClose,
                       std::function<void()> onAction) {
    if (!Engine::Exists() || !Engine::Get().sceneSource()) return;
    std::string error;
    auto t = Assets::Load<Template>(templateName, error);
    if (!t) {
        // The set is shared by all creatives, and insert reports true only for a new name, so each
        // template is warned about once however often it is tried.
        static std::set<std::string> warned;
        if (warned.insert(templateName).second)
            Log::Warning("Ads: the creative \"" + templateName + "\" cannot be drawn: " + error);
        return;
    }
    Engine& e = Engine::Get();
    GameObject* root = e.Instantiate(*t, {0, 0, 0});
    if (!root) return;
    // The copy belongs to the advert rather than to the scene, so it has to outlast a scene
    // change.
    e.DontDestroyOnLoad(*root);
    root_ = root->SelfRef();
    Wire(*root, "Close", std::move(onClose));
    Wire(*root, "Action", std::move(onAction));
    if (GameObject* c = FindNamed(*root, "Countdown"))
        if (auto* text = c->GetComponent<Text>()) countdown_ = text->SelfRef<Text>();
}

AdCreative::~AdCreative() {
    if (!root_) return;
    // Off the screen at once, so the frame in which the advert goes away no longer draws it. The
    // network removes the copy at its next frame, inside the frame loop: an advert may go away
    // while the engine is unloading everything, when destroying an object at once is not safe.
    root_->SetActive(false);
    if (AdNetwork* network = AdNetwork::Current()) network->Retire(root_);
}

void AdCreative::SetCountdown(const std::string& text) {
    if (countdown_) countdown_->text = text;
}

void AdCreative::ShowRewarded() {
    if (!root_) return;
    if (GameObject* watching = FindNamed(*root_, "Watching")) watching->SetActive(false);
    if (GameObject* rewarded = FindNamed(*root_, "Rewarded")) rewarded->SetActive(true);
}

void AdCreative::PlaceAtBottom() {
    if (!root_) return;
    if (GameObject* strip = FindNamed(*root_, "Strip"))
        if (auto* rt = strip->GetComponent<RectTransform>()) {
            // Only y changes, so the strip keeps its horizontal layout. The pivot moves along with
            // the anchors so that the strip's own lower edge, not its middle, sits on the bottom
            // line.
            rt->anchorMin.y = rt->anchorMax.y = 0;
            rt->pivot.y = 0;
        }
}

}  // namespace engine::ads
