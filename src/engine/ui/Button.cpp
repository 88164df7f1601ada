/*
 * Keeps a pressed flag from pointer events, runs the click callback, and works out the tint afresh
 * from that flag and `interactable` on each call.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/core/Schema.h"

namespace th {

void Button::Describe(Schema<Button>& s) {
    s.Field("interactable", &Button::interactable);
    s.Field("targetGraphic", &Button::targetGraphic);
    s.Field("normalColor", &Button::normalColor);
    s.Field("pressedColor", &Button::pressedColor);
    s.Field("disabledColor", &Button::disabledColor);
}

Color Button::CurrentTint() const {
    // Tested first, so a button made non-interactable in mid-press shows the disabled colour.
    if (!interactable) {
        return disabledColor;
    }
    return pressed_ ? pressedColor : normalColor;
}

void Button::Awake() {
    if (!targetGraphic) {
        targetGraphic = GetComponent<Graphic>();
    }
}

void Button::OnDisable() {
    // `EventSystem` skips inactive components, so the release may never arrive to clear this.
    pressed_ = false;
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = interactable;
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && IsActiveAndEnabled()) {
        onClick.Invoke();
    }
}

}  // namespace th
