#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace game {

/// Scene look helpers for designers and debugging; the game itself never calls them. They change the
/// process-wide `th::RenderSettings`, which the renderer reads on every frame, so a change shows on the
/// next frame drawn and lasts until something sets the settings again.
class Tools : public th::Component {
public:
    /// Makes `material` (a material name; empty: no sky, cameras clear to their colour) the sky.
    static void ChangeScenceSkyBox(std::string material);
    /// Switches the fog on (`isOpen`) or off, and in both cases sets its colour to `color` (r, g, b, a).
    static void ChangeScenceFog(bool isOpen, th::Color color);
};

}  // namespace game
