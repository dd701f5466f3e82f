/*
 * Ties the interface components to the names that scene content uses for them. Each
 * BRAMBLE_COMPONENT block describes one class through `r`, pairing string names with member
 * pointers, and Image also exposes a method by name. RegisterUiComponents then passes the same
 * eight classes to the registry. The strings are a contract with content: renaming a C++ member is
 * harmless, while changing a string stops existing content from finding the field.
 */
#include "engine/ui/register_ui.h"

#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/still_world.h"
#include "engine/ui/text.h"

namespace engine {

BRAMBLE_COMPONENT(Canvas) {
    r.Field("sortingOrder", &Canvas::sortingOrder);
}

BRAMBLE_COMPONENT(RectTransform) {
    r.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

// color and raycastTarget are declared in Graphic, so &Image::color has the type Color Graphic::*;
// the casts turn such pointers into members of Image, like the rest of the chain. The inherited
// tint is left out because it is runtime state set by button transitions.
BRAMBLE_COMPONENT(Image) {
    r.Field("sprite", &Image::sprite)
        .Field("color", static_cast<Color Image::*>(&Image::color))
        .Field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget))
        .Field("type", &Image::type)
        // "type" is the component's own key in scene files, so content names this one imageType.
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetNativeSize", &Image::SetNativeSize);
}

BRAMBLE_COMPONENT(Text) {
    r.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("color", static_cast<Color Text::*>(&Text::color))
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("bestFit", &Text::bestFit)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("outlineColor", &Text::outlineColor)
        .Field("raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget));
}

BRAMBLE_COMPONENT(Button) {
    r.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("targetGraphic", &Button::targetGraphic);
}

// velocity and the drag state are not listed: they change while the view runs and are not content
// settings.
BRAMBLE_COMPONENT(ScrollRect) {
    r.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}

// The class has no fields; its presence on an object is the whole setting.
BRAMBLE_COMPONENT(RectMask2D) {}

BRAMBLE_COMPONENT(StillWorld) {}

// Keep this list in step with the blocks above: a new component here needs both.
void RegisterUiComponents() {
    BRAMBLE_REGISTER(Canvas);
    BRAMBLE_REGISTER(RectTransform);
    BRAMBLE_REGISTER(Image);
    BRAMBLE_REGISTER(Text);
    BRAMBLE_REGISTER(Button);
    BRAMBLE_REGISTER(ScrollRect);
    BRAMBLE_REGISTER(RectMask2D);
    BRAMBLE_REGISTER(StillWorld);
}

}  // namespace engine
