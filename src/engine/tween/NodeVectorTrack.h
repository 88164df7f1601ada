#pragma once

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// Tweens one vector of a node's placement (world position, local position or local scale), on all
/// three axes or on some of them.
class NodeVectorTrack final : public TweenTrack {
public:
    enum class Property { Position, LocalPosition, LocalScale };
    static constexpr unsigned kAllAxes = 7;

    /// `end` in metres (positions) or as factors (scale). `axisMask` bit 0 is x, bit 1 y, bit 2 z; the
    /// other components are read anew every frame and left as they are, so code may move the node
    /// along them meanwhile.
    NodeVectorTrack(Node& node, Property property, const glm::vec3& end, unsigned axisMask = kAllAxes);

    bool Alive() const override { return node_.Get() != nullptr; }
    void Capture() override;
    void Apply(float eased, float linear) override;
    bool Targets(const Object* target) const override { return target && node_.Get() == target; }

private:
    glm::vec3 Read(const Transform& t) const;
    void Write(Transform& t, const glm::vec3& v) const;

    Ref<Node> node_;
    Property property_;
    glm::vec3 start_{0.0f};
    glm::vec3 end_;
    unsigned mask_;
};

}  // namespace th
