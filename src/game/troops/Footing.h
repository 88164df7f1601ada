#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace th {
class Node;
}

namespace game {

class People;

/// The top disc of the platform a group of soldiers stands on, and the rim that keeps them on it.
/// The rules put every soldier of a crowd or an enemy group on its platform until the platform gives
/// way; the rim makes the bodies agree: a shove in a packed crowd can press a soldier against the
/// edge, never over it.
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

    /// Each living soldier that is awake, not carried and has stepped past the rim (the disc's edge less
    /// the soldier's own radius) is put back on the rim, and its outward velocity is dropped. Soldiers
    /// inside the rim, asleep or carried are not touched.
    void Hold(const std::vector<th::Ref<People>>& soldiers) const;

private:
    glm::vec2 _centre{0.0f};
    float _radius = 0.0f;
    bool _valid = false;
};

}  // namespace game
