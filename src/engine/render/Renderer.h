#pragma once

#include <glm/glm.hpp>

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
    /// What the scene renderer remembers of a figure between drawn frames, so that its walk is paced
    /// by how fast it is drawn moving (see `FigureMotion`). Written by the renderer only; drawing, not
    /// game state.
    struct DrawnMotion {
        glm::vec3 position{0.0f};  ///< world position of the feet when last drawn
        float time = -1.0f;        ///< game seconds of that frame; negative: never drawn
        float speed = 0.0f;        ///< smoothed horizontal speed, metres a second
        float stride = 0.0f;       ///< walk cycles run so far (grows with distance)
        float phase = 0.0f;        ///< 0..1, this figure's own offset in the idle cycle
    };

    Material material;
    bool castShadows = true;  ///< figures drawn with a soft blob shadow at their feet
    bool receiveShadows = true;
    mutable DrawnMotion drawnMotion;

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
