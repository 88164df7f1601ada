#pragma once

#include <cstdint>

namespace th {

/// Keys the game and its tools read. Values are stable within a run only.
enum class Key : uint8_t {
    Unknown = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Count
};

/// Pointer buttons: the primary one is a touching finger or the left mouse button.
enum class PointerButton : uint8_t { Primary = 0, Secondary = 1, Middle = 2, Count = 3 };

}  // namespace th
