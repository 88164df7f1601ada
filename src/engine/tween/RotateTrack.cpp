/*
 * Rotates a node by adding an eased share of a per-axis turn to its start angles. Capture reads
 * the start and fixes the turn, so it must precede Apply.
 */
#include "engine/tween/RotateTrack.h"

#include <cmath>

namespace th {
namespace {

// Wraps degrees to (-180, 180].
float ShortestTurn(float degrees) {
    // fmod keeps the sign of its input, so both sides need folding: from 350 to 10 the difference
    // is -340, which becomes a turn of +20. A half turn either way comes out as +180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    return d;
}

}  // namespace

RotateTrack::RotateTrack(Node& node, bool local, const glm::vec3& endDegrees, RotateMode mode)
    : node_(&node), local_(local), mode_(mode), end_(endDegrees) {}

void RotateTrack::Capture() {
    Node* node = node_.Get();
    if (!node) {
        return;
    }
    const Transform& t = node->GetTransform();
    start_ = local_ ? t.LocalEulerAngles() : t.EulerAngles();
    // Outside Shortest mode the plain difference stands, so 350 to 10 turns back by 340 degrees.
    turn_ = end_ - start_;
    if (mode_ == RotateMode::Shortest) {
        turn_ = {ShortestTurn(turn_.x), ShortestTurn(turn_.y), ShortestTurn(turn_.z)};
    }
}

void RotateTrack::Apply(float eased, float) {
    Node* node = node_.Get();
    if (!node) {
        return;
    }
    // At the very end the requested angles themselves, not start + turn with its rounding.
    const glm::vec3 degrees = eased == 1.0f ? end_ : start_ + turn_ * eased;
    Transform& t = node->GetTransform();
    if (local_) {
        t.SetLocalEulerAngles(degrees);
    } else {
        t.SetEulerAngles(degrees);
    }
}

}  // namespace th
