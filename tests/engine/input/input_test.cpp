/*
 * Drives the input system through its two entrances and reads the outcome through the static Input
 * functions. Injected events wait for the next Tick, whereas HandleSdlEvent changes the state at
 * once, so tests using it check before calling Frame. In both cases a press or release edge lasts
 * until the following Tick, while held state persists. Mouse, jump keys and the first touch all
 * feed button 0.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// The input system is created from the engine, so the engine member must remain declared before
// the reference.
class InputFrames : public ::testing::Test {
  protected:
    InputFrames() : input(AddInputSystem(engine, true)) {}
    void Frame() { engine.Tick(1.0f / 60); }

    Engine engine;
    InputSystem& input;
};

TEST_F(InputFrames, PrimaryPointerGoesDownHoldsAndComesUpOnce) {
    input.InjectPointerDown(300, 200);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{300, 200}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    input.InjectPointerMove(320, 210);
    // The move and the release fall in the same frame; the pointer ends at the later position, and
    // the release edge is still reported.
    input.InjectPointerUp(330, 220);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{330, 220}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputFrames, JumpKeysPressTheButtonWithoutMovingThePointer) {
    input.InjectPointerMove(100, 100);
    Frame();
    // Each key must be released and its frame run before the next is pressed, or button 0 would
    // still be held and show no new press.
    for (KeyCode key : {KeyCode::Space, KeyCode::UpArrow, KeyCode::JoystickButton0}) {
        input.InjectKeyDown(key);
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonDown(0)) << static_cast<int>(key);
        EXPECT_TRUE(Input::GetKeyDown(key));
        EXPECT_EQ(Input::mousePosition(), (Vec2{100, 100}));
        input.InjectKeyUp(key);
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonUp(0));
        EXPECT_TRUE(Input::GetKeyUp(key));
    }
    // Held by the key and the mouse together, the button stays down until both let go.
    input.InjectKeyDown(KeyCode::Space);
    input.InjectPointerDown(100, 100);
    Frame();
    // Releasing one of two holders gives no up edge; that comes when the pointer, the last holder,
    // lets go.
    input.InjectKeyUp(KeyCode::Space);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    input.InjectPointerUp(100, 100);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputFrames, TouchPhasesAndTheFirstTouchAsPointer) {
    input.InjectFingerDown(3, 500, 400);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{500, 400}));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectFingerMove(3, 520, 390);
    // The delta is the movement since the previous frame: 520 - 500 = 20 and 390 - 400 = -10.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, -10}));
    EXPECT_EQ(Input::mousePosition(), (Vec2{520, 390}));
    input.InjectFingerUp(3, 520, 390);
    Frame();
    // A lifted finger stays in the list for one frame so that its Ended phase can be read. After
    // the next Tick it is gone, and looking it up by id gives null.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::FindTouch(3), nullptr);
}

TEST_F(InputFrames, SecondFingerCountsOnlyWithMultiTouch) {
    Input::SetMultiTouchEnabled(false);
    input.InjectFingerDown(0, 100, 100);
    input.InjectFingerDown(1, 900, 100);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    input.InjectFingerUp(1, 900, 100);  // the ignored finger's release changes nothing
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    input.InjectFingerUp(0, 100, 100);
    // Finger 0 is fully released before multi-touch is switched on, so both fingers go down as new
    // touches.
    Frame();
    Input::SetMultiTouchEnabled(true);
    input.InjectFingerDown(0, 100, 100);
    input.InjectFingerDown(1, 900, 100);
    Frame();
    EXPECT_EQ(Input::touchCount(), 2);
    // The second finger is not the pointer: lifting the first releases button 0.
    input.InjectFingerUp(0, 100, 100);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// Builds a key event with its other fields zeroed. A nonzero repeat marks it as the auto-repeat
// SDL sends for a key held down.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputFrames, BackKeyIsEscapeAndRepeatsAreIgnored) {
    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        input.HandleSdlEvent(KeyEvent(SDL_KEYDOWN, back));
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
        EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
        input.HandleSdlEvent(KeyEvent(SDL_KEYUP, back));
        EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
        // Clears the release edge, so the second key is tested from a neutral state.
        Frame();
    }
    // Losing focus releases held keys; the auto-repeat that follows is not a new press.
    input.HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.HandleSdlEvent(focus);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    // The space bar also holds button 0, so losing focus has to release the button along with the
    // key.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    // The repeat flag is set while the system regards the key as up. Judging by the key state
    // alone would take this for a new press.
    input.HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

// SDL can report one action as both mouse and touch, and marks the made-up copy by a special
// device id. The copy has to be dropped whichever arrives first: here the real touch comes before
// its copy, and further down the copy comes before the real click.
TEST_F(InputFrames, OnePressSeenOnceWhenSdlMirrorsMouseAndTouch) {
    // A real touch, and the mouse press SDL makes from it.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 7;
    finger.tfinger.fingerId = 123456;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_Event mirrored{};
    mirrored.type = SDL_MOUSEBUTTONDOWN;
    mirrored.button.which = SDL_TOUCH_MOUSEID;
    mirrored.button.button = SDL_BUTTON_LEFT;
    input.HandleSdlEvent(finger);
    input.HandleSdlEvent(mirrored);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // small numbers for the game
    // SDL gives finger positions as fractions of the window, so 0.5 and 0.5 become 850 and 480,
    // the middle of an area of 1700 by 960.
    EXPECT_EQ(Input::mousePosition(), (Vec2{850, 480}));
    // The mirrored press left the mouse state untouched; button 0 is driven by the finger alone.
    EXPECT_FALSE(input.state().mouseRaw);

    // A real click, and the touch SDL makes from it.
    Frame();
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.which = 0;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 20;
    // Keeps the type and position of the real finger and changes just the ids, so the device id is
    // what tells the two apart.
    SDL_Event fake = finger;
    fake.tfinger.touchId = SDL_MOUSE_TOUCHID;
    fake.tfinger.fingerId = 99;
    input.HandleSdlEvent(fake);
    input.HandleSdlEvent(click);
    EXPECT_EQ(Input::touchCount(), 1);  // still only the real finger
    EXPECT_TRUE(input.state().mouseRaw);
}

TEST_F(InputFrames, ClosingTheWindowRaisesQuit) {
    EXPECT_FALSE(Input::quitRequested());
    input.InjectQuit();
    Frame();
    EXPECT_TRUE(Input::quitRequested());
}

// Neither an engine nor an input system is created here. The static reads must still answer with
// neutral values, and a touch index out of range gives a default touch.
TEST(InputWithoutSystem, ReadsAsNothingPressed) {
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
}

}  // namespace
}  // namespace engine
