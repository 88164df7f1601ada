#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenOptions.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// Shakes a node's local position around the position it has when the tween starts.
/// The path is drawn once, at construction, from `seed`: max(1, round(vibrato x duration)) turning
/// points, each one turned from the reverse of the previous direction by a random angle of up to
/// `randomness` degrees, scaled per axis by `strength` (and by a linear fade to 0 with `fadeOut`).
/// The node moves in straight lines from the start position through the turning points and back to
/// the start position, spending equal shares of the tween's eased progress on each leg; it therefore
/// ends exactly where it started. The same seed and settings give the same path.
class ShakeTrack final : public TweenTrack {
public:
    ShakeTrack(Node& node, double durationSeconds, const ShakeSettings& settings, uint32_t seed);

    bool Alive() const override { return node_.Get() != nullptr; }
    void Capture() override;
    void Apply(float eased, float linear) override;
    bool Targets(const Object* target) const override { return target && node_.Get() == target; }

    /// Offsets from the start position in metres, first and last zero.
    const std::vector<glm::vec3>& Path() const { return path_; }

private:
    Ref<Node> node_;
    glm::vec3 start_{0.0f};
    std::vector<glm::vec3> path_;
};

}  // namespace th
