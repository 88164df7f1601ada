#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace th {
class Transform;
}

namespace game {

class Footing;
class Layering;
class People;

/// Keeps the soldiers of one group (a crowd or an enemy group) apart and on the surface under them,
/// without rigid-body contacts: each fixed step every standing soldier walks its order, then soldiers
/// closer than one body width are pushed apart (neighbours found on a spatial grid, so a step costs in
/// proportion to the group's size), then nobody is left past the rim of the footing, and feet are put
/// on the footing's surface.
///
/// A group larger than its footing's top packs in a mound of layers, drawn smaller the larger it is (see
/// `Layering`: every soldier of the group gets the same scale, times its own). The standing soldiers of
/// the list fill the layers from the list's start; each keeps apart only from its own layer and inside
/// its layer's disc, so nobody is pushed over the rim by its own crowd. A soldier of layer 0 stands on
/// the surface; one of a higher layer stands on the heads of the soldiers of the nearest lower layer
/// right under it (closer than a body width), or on the surface when there is nobody under it: no
/// soldier stands inside another and none hangs in the air. Without a footing (no platform under the
/// group) soldiers keep their height and size and only keep apart.
///
/// A group that stood still in its last step and has not been touched since (no order, no soldier moved,
/// joined or left, the same footing and surface under it) costs one look at each soldier per step.
///
/// Dead, carried, switched-off and missing soldiers are left alone. The same list and positions give the
/// same result (list order decides every tie). Steps allocate nothing once `Reserve` has room for the
/// group and the group has once been spread as wide as it is now (the grid keeps the room it took).
/// Main thread only.
class Formation {
public:
    /// Room for `count` soldiers.
    void Reserve(size_t count);

    /// One fixed step of `dt` seconds for `soldiers` standing on `footing` (which may be invalid).
    void Step(const std::vector<th::Ref<People>>& soldiers, const Footing& footing, float dt);

    /// The feet of `soldiers` put on what they stand on (the surface, or soldiers under them) where they
    /// are now, inside the rim; nobody walks or is pushed. For soldiers that joined or left in a frame.
    void Stand(const std::vector<th::Ref<People>>& soldiers, const Footing& footing);

    /// World positions of the soldiers the last step placed, in list order.
    const std::vector<glm::vec3>& Positions() const { return _positions; }
    /// True when some soldier placed by the last step stands within `reach` m (horizontally) of
    /// `centre`.
    bool AnyWithin(const glm::vec3& centre, float reach) const;
    /// True when the last step moved nobody and nobody walks: the group has come to rest.
    bool Settled() const { return _settled; }
    /// m: the largest foot radius among the soldiers the last step placed, as drawn.
    float FootRadius() const { return _footRadius; }
    /// The drawn scale the last step gave every soldier (see `Layering`).
    float Scale() const { return _scale; }
    /// World height of the highest head the last step placed; -infinity when it placed nobody.
    float Top() const { return _top; }

private:
    void Run(const std::vector<th::Ref<People>>& soldiers, const Footing& footing, float dt, bool separate);
    bool StillSettled(const std::vector<th::Ref<People>>& soldiers, const Footing& footing) const;
    float SurfaceAboveParent(const Footing& footing) const;
    void Remember(const Footing& footing);
    void Separate(float spacing);
    void StandOnSupports(float surface, float spacing, const Layering& layering);
    void BuildGrid(float spacing);
    /// The grid slot of cell (`cx`, `cz`) of `layer`; `kNoSlot` outside a dense grid.
    size_t Slot(int32_t cx, int32_t cz, int32_t layer) const;
    static constexpr size_t kNoSlot = SIZE_MAX;

    float _footRadius = 0.0f;
    float _scale = 1.0f;
    float _top = -std::numeric_limits<float>::infinity();
    // True when the last step moved nobody and nobody walks: the next step is skipped while every
    // soldier, the list and the surface under the group stay as they were.
    bool _settled = false;
    // The footing of the last step: how high its surface stood over the soldiers' parent, and its disc.
    float _surfaceAbove = 0.0f;
    bool _footingValid = false;
    glm::vec2 _footingCentre{0.0f};
    float _footingRadius = 0.0f;
    std::vector<unsigned> _versions;  // each placed soldier's transform version after the last step
    std::vector<People*> _soldiers;
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _before;
    std::vector<int32_t> _layers;
    // The grid, soldiers sorted by slot in `_order`: dense, one slot per cell of the group's box and
    // layers (from `_gridMin`, `_gridSize` cells across), or a hash of (cell x, cell z, layer) into
    // `_cellStart.size() - 1` buckets.
    bool _dense = false;
    glm::ivec2 _gridMin{0};
    glm::ivec2 _gridSize{0};
    int32_t _gridLayers = 0;
    std::vector<uint32_t> _cellStart;
    std::vector<glm::vec3> _sorted;  // positions in `_order`, while pushing apart
    std::vector<uint32_t> _order;
    std::vector<uint32_t> _cellOfSoldier;
};

}  // namespace game
