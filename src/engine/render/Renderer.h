#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace th {

template <class T>
class Schema;

/// Base of everything that draws a mesh. Drawn while the component is active and enabled.
///
/// `material` is this renderer's own: copies of one template each start from the template's values and
/// change independently, so tinting one soldier never tints another. There is no shared material;
/// to change many renderers, change each.
class Renderer : public Component {
public:
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

protected:
    /// The fields every renderer has, for the derived classes' `Describe` (which include Schema.h).
    template <class T>
    static void DescribeRenderer(Schema<T>& s) {
        s.Field("material", static_cast<Material T::*>(&Renderer::material));
        s.Field("castShadows", static_cast<bool T::*>(&Renderer::castShadows));
        s.Field("receiveShadows", static_cast<bool T::*>(&Renderer::receiveShadows));
    }
};

}  // namespace th
