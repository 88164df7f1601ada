#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace th {

template <class T>
class Schema;
class RectTransform;

/// Base of what the UI draws (Image, Text). A graphic fills its node's RectTransform and draws in
/// hierarchy order: depth first, a node before its children, later siblings over earlier ones.
/// Raycasts hit a graphic while it is active and enabled, `raycastTarget` is on and the pointer is
/// inside its rectangle as drawn; a graphic on a node without a RectTransform is never hit.
class Graphic : public Component {
public:
    Color color;                ///< multiplies the picture or the glyphs; alpha 0..1
    bool raycastTarget = true;  ///< Image: on by default; Text: off by default

    RectTransform* GetRectTransform() const;

protected:
    /// The fields every graphic has, for the derived classes' `Describe` (which include Schema.h).
    template <class T>
    static void DescribeGraphic(Schema<T>& s) {
        s.Field("color", static_cast<Color T::*>(&Graphic::color));
        s.Field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }
};

}  // namespace th
