/*
 * Keeps the size in two file-level integers that the accessors read. SetSize refuses a bad pair as
 * a whole and leaves the old one in place, so both stay above zero and Aspect can divide.
 */
#include "engine/render/Screen.h"

#include <string>

#include "engine/platform/Log.h"

namespace th {
namespace {
int g_width = Screen::kReferenceWidth;
int g_height = Screen::kReferenceHeight;
}  // namespace

int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}
glm::vec2 Screen::Size() {
    return {static_cast<float>(g_width), static_cast<float>(g_height)};
}
float Screen::Aspect() {
    // The casts come before the division: 750 / 1334 in integers would be 0 instead of about
    // 0.562.
    return static_cast<float>(g_width) / static_cast<float>(g_height);
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen size " + std::to_string(width) + " x " + std::to_string(height) +
                   " refused: both must be > 0");
        return;
    }
    g_width = width;
    g_height = height;
}

}  // namespace th
