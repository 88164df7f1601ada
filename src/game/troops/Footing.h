#pragma once

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace th {
class Node;
}

namespace game {

/// The top disc of the platform a group of soldiers stands on: where its rim is and how high its surface
/// stands now. The rules put every soldier of a crowd or an enemy group on its platform until the
/// platform gives way; the formation keeps them inside the rim and on the surface.
class Footing {
public:
    /// No platform: nobody is held.
    Footing() = default;
    /// The disc of the first solid collider on `platform`'s node (a cylinder, sphere or upright capsule
    /// by its radius, a box by its smaller horizontal half size), centred on it, in world units with the
    /// node's scale; none when the node has no solid collider.
    static Footing Of(const th::Node& platform);

    bool Valid() const { return _valid; }
    glm::vec2 Centre() const { return _centre; }
    float Radius() const { return _radius; }
    /// World height of the collider's top where the platform stands now (it settles, rises and sinks);
    /// 0 when not valid or when the platform is gone.
    float SurfaceHeight() const;

private:
    th::Ref<th::Node> _platform;
    // m from the platform node's origin up to the collider's top; platforms move up and down, never turn.
    float _topAbove = 0.0f;
    glm::vec2 _centre{0.0f};
    float _radius = 0.0f;
    bool _valid = false;
};

}  // namespace game
