#pragma once

#include <glm/glm.hpp>

namespace th {

class Collider;
class Node;
class Rigidbody;

/// What `OnCollisionEnter` is told about a new solid contact, from the receiving node's side.
struct Collision {
    /// The other node's collider that was touched; valid for the duration of the hook (hold a `Ref` to
    /// keep it).
    Collider* collider = nullptr;
    /// The other collider's Rigidbody, or null when it is static.
    Rigidbody* rigidbody = nullptr;
    /// World point of the deepest contact, on the other collider's surface (metres).
    glm::vec3 point{0.0f};
    /// Unit world normal at that contact, pointing from the other collider toward this one.
    glm::vec3 normal{0.0f};
    /// Total impulse the solver applied between the two in this step (N s, >= 0).
    float impulse = 0.0f;

    /// The other collider's node.
    Node& GetNode() const;
};

}  // namespace th
