#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenOptions.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// Turns a node's world or local rotation to Euler angles (degrees, the engine's Z-X-Y order). The
/// start angles are read from the rotation when the tween starts, each in [0, 360); each axis then
/// turns by its own amount as `mode` says, and the end rotation is exactly the requested one.
class RotateTrack final : public TweenTrack {
public:
    RotateTrack(Node& node, bool local, const glm::vec3& endDegrees, RotateMode mode);

    bool Alive() const override { return node_.Get() != nullptr; }
    void Capture() override;
    void Apply(float eased, float linear) override;
    bool Targets(const Object* target) const override { return target && node_.Get() == target; }

private:
    Ref<Node> node_;
    bool local_;
    RotateMode mode_;
    glm::vec3 end_;
    glm::vec3 start_{0.0f};
    glm::vec3 turn_{0.0f};  // degrees per axis from start_ to the end
};

}  // namespace th
