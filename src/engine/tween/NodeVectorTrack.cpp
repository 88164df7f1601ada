/*
 * Moves one vector of a node's transform from a captured start to a fixed end. Capture has to run
 * before the first Apply, which otherwise blends from zero. Read and Write pick the transform
 * accessor by property_, and both steps do nothing once the node is gone.
 */
#include "engine/tween/NodeVectorTrack.h"

#include "engine/tween/Interpolate.h"

namespace th {

// Bits above the three axes are dropped, so that a mask such as 15 still equals kAllAxes in Apply.
NodeVectorTrack::NodeVectorTrack(Node& node, Property property, const glm::vec3& end, unsigned axisMask)
    : node_(&node), property_(property), end_(end), mask_(axisMask & kAllAxes) {}

glm::vec3 NodeVectorTrack::Read(const Transform& t) const {
    switch (property_) {
        case Property::Position:
            return t.Position();
        case Property::LocalPosition:
            return t.LocalPosition();
        case Property::LocalScale:
            return t.LocalScale();
    }
    return t.LocalPosition();
}

void NodeVectorTrack::Write(Transform& t, const glm::vec3& v) const {
    switch (property_) {
        case Property::Position:
            t.SetPosition(v);
            return;
        case Property::LocalPosition:
            t.SetLocalPosition(v);
            return;
        case Property::LocalScale:
            t.SetLocalScale(v);
            return;
    }
}

void NodeVectorTrack::Capture() {
    if (Node* node = node_.Get()) {
        start_ = Read(node->GetTransform());
    }
}

void NodeVectorTrack::Apply(float eased, float) {
    Node* node = node_.Get();
    if (!node) {
        return;
    }
    Transform& t = node->GetTransform();
    const glm::vec3 full = Interpolate(start_, end_, eased);
    if (mask_ == kAllAxes) {
        Write(t, full);
        return;
    }
    // Masked-out axes keep the node's current value: with mask 2, only y is taken from the blended
    // vector, while x and z are written back as just read.
    glm::vec3 v = Read(t);
    for (int axis = 0; axis < 3; ++axis) {
        if (mask_ & (1u << axis)) {
            v[axis] = full[axis];
        }
    }
    Write(t, v);
}

}  // namespace th
