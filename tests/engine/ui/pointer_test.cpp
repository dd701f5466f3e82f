/*
 * Drives a headless UI scene with injected mouse and finger input and checks which element the
 * pointer hits, when a button clicks and how a scroll view moves. Injected input is followed by a
 * frame before its effect is checked, so each press, move and release is paired with a tick.
 * Positions are written as offsets from the canvas centre with y up, then turned into screen
 * pixels with y down. Clicks are observed through a counting component reached by name or through
 * listeners, and scrolling through the content's anchored position.
 */
#include <nlohmann/json.hpp>

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "ui_scene.h"

namespace engine::testing {

/// Counts what its bound calls ask for.
struct ClickCounter : Component {
    int total = 0;
    void Add(int n) { total += n; }
};
// Bound calls name their target with strings, so the "Add" given here has to match the method name
// used in the button's call list.
BRAMBLE_COMPONENT(ClickCounter) {
    r.Method("Add", &ClickCounter::Add);
}
void RegisterClickCounter() {
    BRAMBLE_REGISTER(ClickCounter);
}

namespace {

TEST_F(UiScene, PointerOverInterfaceForMouseAndFinger) {
    Image& img = Panel("button", {-300, 100}, {200, 100});
    Panel("label", {300, 100}, {200, 100}).raycastTarget = false;
    auto& text = img.gameObject().AddComponent<Text>();  // texts do not catch the pointer by default
    text.text = "x";
    input.InjectPointerMove(Screen({-300, 100}).x, Screen({-300, 100}).y);
    Frame();
    EXPECT_TRUE(UI::IsPointerOverGameObject());
    EXPECT_EQ(UI::Raycast(Screen({-300, 100})), &img);
    struct Case {
        Vec2 at;
        bool over;
    };
    // The button covers x -400 to -200 and y 50 to 150. So {-395, 55} is just inside a corner,
    // {-300, 160} is 10 above the top edge, and {300, 100} is on the label, which has
    // raycastTarget off.
    const Case cases[] = {{{-300, 100}, true},
                          {{-395, 55}, true},
                          {{-300, 160}, false},
                          {{300, 100}, false},
                          {{0, -300}, false}};
    for (const Case& c : cases) {
        input.InjectPointerMove(Screen(c.at).x, Screen(c.at).y);
        Frame();
        EXPECT_EQ(UI::IsPointerOverGameObject(), c.over) << c.at.x << ", " << c.at.y;
        input.InjectFingerDown(4, Screen(c.at).x, Screen(c.at).y);
        Frame();
        EXPECT_EQ(UI::IsPointerOverGameObject(4), c.over) << c.at.x << ", " << c.at.y;
        EXPECT_FALSE(UI::IsPointerOverGameObject(5));  // no such finger
        // Finger 4 is pressed again by the next case, so it is lifted and ticked through first.
        input.InjectFingerUp(4, Screen(c.at).x, Screen(c.at).y);
        Frame();
        Frame();
    }
    // An inactive element catches nothing.
    img.gameObject().SetActive(false);
    input.InjectPointerMove(Screen({-300, 100}).x, Screen({-300, 100}).y);
    Frame();
    EXPECT_FALSE(UI::IsPointerOverGameObject());
}

TEST_F(UiScene, ClickNeedsDownAndUpOverTheSameInteractableButton) {
    auto& counter = engine.CreateObject("Counter").AddComponent<ClickCounter>();
    RegisterClickCounter();
    Image& a = Panel("A", {-300, 0}, {200, 100});
    Panel("B", {300, 0}, {200, 100}).gameObject().AddComponent<Button>();
    auto& button = a.gameObject().AddComponent<Button>();
    // The call consists of a target object, a component name, a method name and JSON arguments;
    // here each click runs Add(5).
    button.onClick.calls.push_back(
        {counter.gameObject().SelfRef(), "ClickCounter", "Add", {std::make_shared<const nlohmann::json>(5)}});
    std::vector<int> order;
    // Records the total at the moment the listener runs: 5 if the bound call went first, 0 if it
    // had not run yet.
    button.AddListener([&] { order.push_back(counter.total); });
    const Vec2 onA = Screen({-300, 0}), onB = Screen({300, 0}), nowhere = Screen({0, 300});

    Tap(onA);
    EXPECT_EQ(counter.total, 5);
    EXPECT_EQ(order, (std::vector<int>{5}));  // the bound call ran before the listener

    struct Case {
        Vec2 down, up;
    };
    // Each pair breaks the rule in one way: released on another button, released on nothing,
    // pressed on another button, pressed on nothing. The total must stay at the 5 from the tap
    // above.
    for (const Case& c : {Case{onA, onB}, Case{onA, nowhere}, Case{onB, onA}, Case{nowhere, onA}}) {
        input.InjectPointerDown(c.down.x, c.down.y);
        Frame();
        input.InjectPointerUp(c.up.x, c.up.y);
        Frame();
    }
    EXPECT_EQ(counter.total, 5);

    // Pressed colour while held; disabled buttons neither click nor show normal.
    input.InjectPointerDown(onA.x, onA.y);
    // The capture is requested before the tick, and the pointer is still down, so the pixel read
    // below shows the held state.
    DrawFrame();
    EXPECT_TRUE(button.pressed());
    EXPECT_TRUE(Is(renderer.PixelAt(static_cast<int>(onA.x), static_cast<int>(onA.y)), button.pressedColor));
    input.InjectPointerUp(nowhere.x, nowhere.y);  // let go elsewhere: no click
    Frame();
    button.interactable = false;
    Tap(onA);
    DrawFrame();
    EXPECT_EQ(counter.total, 5);
    // The disabled tint is half transparent: its grey over the black background.
    EXPECT_TRUE(
        Is(renderer.PixelAt(static_cast<int>(onA.x), static_cast<int>(onA.y)), {0.39f, 0.39f, 0.39f, 1}));
    // A finger taps like the mouse.
    button.interactable = true;
    input.InjectFingerDown(0, onA.x, onA.y);
    Frame();
    input.InjectFingerUp(0, onA.x, onA.y);
    Frame();
    // 5 from the first mouse tap plus 5 from this finger tap; nothing in between counted.
    EXPECT_EQ(counter.total, 10);
}

TEST_F(UiScene, ButtonBindingsFromContentCallRegisteredMethods) {
    // The loaded scene contains a ClickCounter, so the type is registered before LoadScene.
    RegisterClickCounter();
    Assets::SetContentRoot(BRAMBLE_TEST_DIR "/fixtures/content");
    engine.SetSceneList({"Buttons"});
    engine.SetSceneSource(std::make_shared<ContentLoader>());
    ASSERT_TRUE(engine.LoadScene("Buttons")) << engine.FatalError();
    Frame();
    ASSERT_TRUE(engine.FatalError().empty()) << engine.FatalError();
    GameObject* banner = engine.Find("Banner");
    ASSERT_TRUE(banner);
    Tap(Screen({-400, 0}));
    // The single tap has to show both effects: 5 added to the counter and the banner switched off.
    EXPECT_EQ(engine.Find("Counter")->GetComponent<ClickCounter>()->total, 5);
    EXPECT_FALSE(banner->activeSelf());
}

// A 400 x 300 view, spanning y -150 to 150, over content 1000 high, so the scroll offset runs from
// 0 to 700.
class Scrolling : public UiScene {
  protected:
    Scrolling() {
        Image& viewImage = Panel("view", {0, 0}, {400, 300}, {0.2f, 0.2f, 0.2f, 1});
        view = &viewImage.gameObject();
        view->AddComponent<RectMask2D>();
        // Content 1000 high, top edge on the view's top edge.
        GameObject& c = engine.CreateObject("content", &view->transform());
        auto& rt = c.AddComponent<RectTransform>();
        // With anchor and pivot both at the top middle, anchoredPosition.y is 0 when the top edges
        // meet and grows as the content moves up.
        rt.anchorMin = rt.anchorMax = {0.5f, 1};
        rt.pivot = {0.5f, 1};
        rt.sizeDelta = {400, 1000};
        content = &rt;
        entry = &Panel("entry", {0, -50}, {300, 80}, {1, 1, 1, 1}, &c.transform()).gameObject();
        auto* entryRect = entry->GetComponent<RectTransform>();
        // Puts the entry's centre at canvas y 150 - 50 = 100, which is why the tests aim at {0,
        // 100}.
        entryRect->anchorMin = entryRect->anchorMax = {0.5f, 1};  // 50 below the content's top
        entry->AddComponent<Button>().AddListener([this] { ++clicks; });
        scroll = &view->AddComponent<ScrollRect>();
        scroll->content = rt.SelfRef<RectTransform>();
        // Without inertia the content stays where the drag left it, so tests can compare exact
        // offsets.
        scroll->inertia = false;
    }
    /// Drags from canvas offset `from` by `dy` canvas pixels upward, in steps.
    void DragUp(Vec2 from, float dy) {
        Vec2 s = Screen(from);
        input.InjectPointerDown(s.x, s.y);
        Frame();
        for (int i = 1; i <= 10; ++i) {
            // Screen y grows downward, so moving up subtracts. A dy of 200 gives ten steps of 20
            // pixels, one per frame.
            input.InjectPointerMove(s.x, s.y - dy * static_cast<float>(i) / 10);
            Frame();
        }
        input.InjectPointerUp(s.x, s.y - dy);
        Frame();
    }

    GameObject* view = nullptr;
    GameObject* entry = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(Scrolling, DragMovesContentAndTheButtonUnderItDoesNotClick) {
    DragUp({0, 100}, 200);  // starts on the entry button
    // The pointer ends at canvas y 300, beyond the view's top edge at 150, yet the content follows
    // the full 200.
    EXPECT_NEAR(content->anchoredPosition().y, 200, 0.5f);
    EXPECT_EQ(clicks, 0);
    // Clamped at the end: the content's bottom meets the view's bottom (1000 - 300).
    DragUp({0, 0}, 900);
    // Unclamped, this would be 200 + 900 = 1100.
    EXPECT_NEAR(content->anchoredPosition().y, 700, 0.5f);
    // And at the start.
    DragUp({0, 0}, -2000);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);
    // Sideways drags do nothing: the content is as wide as the view.
    input.InjectPointerDown(850, 480);
    Frame();
    input.InjectPointerMove(700, 480);
    Frame();
    input.InjectPointerUp(700, 480);
    Frame();
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.01f);
    // A tap is still a click.
    Tap(Screen({0, 100}));
    // The content must be back at offset 0 for the entry to lie under this tap. The count was
    // never reset, so 1 also confirms that none of the drags clicked.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Scrolling, VerticalOffBlocksTheDrag) {
    scroll->vertical = false;
    DragUp({0, 0}, 200);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
    scroll->vertical = true;
    DragUp({0, 0}, 200);
    EXPECT_NEAR(content->anchoredPosition().y, 200, 0.5f);
}

TEST_F(Scrolling, ReleasedDragGlidesOnAndStops) {
    scroll->inertia = true;
    DragUp({0, 0}, 200);
    float atRelease = content->anchoredPosition().y;
    // Half a second of frames with no input; only the speed left from the drag can move the
    // content.
    for (int i = 0; i < 30; ++i) Frame();
    float later = content->anchoredPosition().y;
    EXPECT_GT(later, atRelease + 10);
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_NEAR(scroll->velocity.y, 0, 0.01f);
    // The glide obeys the same end stop of 700 as a drag, with a little room for rounding.
    EXPECT_LE(content->anchoredPosition().y, 700.01f);
}

TEST_F(Scrolling, EntriesOutsideTheViewDoNotCatchThePointer) {
    Vec2 entryAt = Screen({0, 100});
    input.InjectPointerMove(entryAt.x, entryAt.y);
    Frame();
    EXPECT_EQ(UI::Raycast(entryAt), entry->GetComponent<Image>());
    // Scrolled 200 up, the entry sits above the view: clipped away for the pointer too.
    content->SetAnchoredPosition({0, 200});
    // The entry's centre is now at 100 + 200 = 300, so this point lies within its rectangle and
    // only the view's mask keeps it from being hit.
    Vec2 above = Screen({0, 300});
    input.InjectPointerMove(above.x, above.y);
    Frame();
    EXPECT_FALSE(UI::IsPointerOverGameObject());
    // The content object has no image of its own, so the ray passes through it to the view's
    // background.
    EXPECT_EQ(UI::Raycast(entryAt), view->GetComponent<Image>());  // the view itself is under it now
}

}  // namespace
}  // namespace engine::testing
