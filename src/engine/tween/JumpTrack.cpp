#include "engine/tween/JumpTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/Interpolate.h"

namespace th {

JumpTrack::JumpTrack(Node& node, const glm::vec3& end, float height, int jumps)
    : node_(&node), end_(end), height_(height), jumps_(std::max(1, jumps)) {}

void JumpTrack::Capture() {
    if (Node* node = node_.Get()) {
        start_ = node->GetTransform().Position();
    }
}

void JumpTrack::Apply(float eased, float linear) {
    Node* node = node_.Get();
    if (!node) {
        return;
    }
    // The hop index is clamped so that t = 1 lands at the end of the last hop (phase 1, arc 0).
    const float hops = linear * static_cast<float>(jumps_);
    const float hop = std::clamp(std::floor(hops), 0.0f, static_cast<float>(jumps_ - 1));
    const float phase = hops - hop;
    const float arc = 4.0f * height_ * phase * (1.0f - phase);

    glm::vec3 p = Interpolate(start_, end_, eased);
    p.y = Interpolate(start_.y, end_.y, linear) + arc;
    node->GetTransform().SetPosition(p);
}

}  // namespace th
