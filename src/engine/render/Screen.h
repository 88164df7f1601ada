#pragma once

#include <glm/glm.hpp>

namespace th {

/// The size of the drawable screen in pixels, process-wide. The window sets it at start and on every
/// resize; headless runs keep the portrait reference size unless a test or tool sets another.
/// Screen pixels have their origin at the bottom left, y up, as pointer positions do.
class Screen {
public:
    static constexpr int kReferenceWidth = 750;
    static constexpr int kReferenceHeight = 1334;

    static int Width();
    static int Height();
    static glm::vec2 Size();
    /// Width / height.
    static float Aspect();
    /// Both values must be > 0; anything else is refused with a logged error (a minimised window reports
    /// zero, and every conversion divides by the size).
    static void SetSize(int width, int height);
};

}  // namespace th
