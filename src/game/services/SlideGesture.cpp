/*
 * Turns pointer positions into per-frame movement by keeping the last held position in _downPos
 * and sending the scaled difference through OnSlide.
 */
#include "game/services/SlideGesture.h"

#include "engine/core/Scene.h"
#include "engine/render/Screen.h"

namespace game {

void SlideGesture::Update() {
    const th::Input& input = GetScene().GetInput();
    const glm::vec3 position(input.PointerPosition(), 0.0f);
    if (input.GetPointerDown()) {
        _down = true;
        _downPos = position;
    }
    glm::vec3 movement(0.0f);
    if (input.GetPointerUp()) {
        _down = false;
    } else if (_down) {
        const glm::vec3 moved = position - _downPos;
        // On a screen 1500 pixels wide, a move of 10 pixels is sent as 10 * 750 / 1500 = 5.
        movement = {moved.x * static_cast<float>(th::Screen::kReferenceWidth) / th::Screen::Size().x,
                    moved.y * static_cast<float>(th::Screen::kReferenceHeight) / th::Screen::Size().y,
                    moved.z};
        _downPos = position;
    }
    OnSlide.Invoke(movement);
}

}  // namespace game
