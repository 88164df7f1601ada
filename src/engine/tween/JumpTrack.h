#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// Moves a node's world position from where it is at the start to `end` in `jumps` hops.
/// The horizontal part (x, z) follows the tween's ease over the whole tween. The vertical part follows
/// time linearly: the straight line from the start height to the end height, plus one parabola per
/// hop that is 0 where a hop begins and ends and exactly `height` at its middle. Each hop takes the
/// same time, so the top of the arc comes at mid-hop whatever the ease.
class JumpTrack final : public TweenTrack {
public:
    /// `end` in world metres; `height` in metres above the line (negative dips below it);
    /// `jumps` >= 1 (smaller counts are taken as 1).
    JumpTrack(Node& node, const glm::vec3& end, float height, int jumps);

    bool Alive() const override { return node_.Get() != nullptr; }
    void Capture() override;
    void Apply(float eased, float linear) override;
    bool Targets(const Object* target) const override { return target && node_.Get() == target; }

private:
    Ref<Node> node_;
    glm::vec3 start_{0.0f};
    glm::vec3 end_;
    float height_;
    int jumps_;
};

}  // namespace th
