#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace th {

template <class T>
class Schema;

/// An outline drawn around every renderer of its node and the node's children, while the component is
/// active and enabled and switched on.
class Highlight : public Component {
public:
    bool on = false;
    Color outlineColor = Color::Yellow();
    float outlineWidth = 4.0f;  ///< pixels at the reference screen height (1334), > 0

    static void Describe(Schema<Highlight>& s);

    void SetOn(bool value) { on = value; }
    bool IsOn() const { return on; }
};

}  // namespace th
