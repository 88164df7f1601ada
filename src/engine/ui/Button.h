#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace th {

/// A pressable UI element. A click is a press and a release over this same button (press here and
/// release over another button: no click anywhere); each click runs `onClick` once, while the button
/// is active, enabled and interactable. A button is found through the raycast target under the pointer,
/// on its own node or below it.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    bool interactable = true;
    /// The graphic that shows the button's state; empty at Awake: the node's own Graphic, if any.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UiEvent onClick;

    static void Describe(Schema<Button>& s);

    /// True between a press on this button and its release.
    bool IsPressed() const { return pressed_; }
    /// The tint the renderer multiplies into `targetGraphic`'s colour now.
    Color CurrentTint() const;

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

private:
    bool pressed_ = false;
};

}  // namespace th
