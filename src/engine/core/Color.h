/*
 * Holds a colour as four floats and blends two of them, at compile time if wanted; a default one
 * is opaque white.
 */
#pragma once

namespace th {

/// Linear RGBA colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // Compares the floats exactly, so a computed colour may differ from a constant by rounding
    // alone.
    friend bool operator==(const Color&, const Color&) = default;
};

/// Componentwise blend; `t` is not clamped.
constexpr Color Lerp(const Color& a, const Color& b, float t) {
    // From 0.2 to 0.6, `t` 0.5 gives 0.4 and `t` 2 overshoots to 1.0.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace th
