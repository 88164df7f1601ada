#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace th {

/// Which physics layers collide with which: the process-wide settings that every new `PhysicsWorld`
/// copies when it is created (a running world keeps the matrix it started with).
///
/// By default every layer collides with every layer, itself included. The matrix is symmetric and applies to
/// solid contacts and to trigger events; queries ignore it and filter by their own layer mask.
class PhysicsConfig {
public:
    /// Bit `b` of `CollisionMask(a)` is set when layer `a` collides with layer `b`.
    static uint32_t CollisionMask(int layer);
    static bool Collides(int a, int b);
    /// Out-of-range layers are a logged error.
    static void SetCollides(int a, int b, bool collides);
    static const std::array<uint32_t, 32>& Matrix();
    /// Everything collides again (tests).
    static void Reset();
};

/// Loads the physics settings file:
///
///     {
///       "layers": ["Default", "People", "Water", "Platform", "UI"],
///       "ignore": [["UI", "People"], ["UI", "Default"]]
///     }
///
/// `layers` names the layers by position (index 0..31); index 0 must be "Default"; an empty string
/// leaves an index unnamed; names are unique. `ignore` lists pairs of layer names that do not collide
/// (order within a pair does not matter; a layer paired with itself stops colliding with itself). Every
/// other pair collides. Both keys are optional; any other key is an error.
///
/// On success the names are defined in `th::Layers` (all others undefined) and the matrix replaces
/// `PhysicsConfig`'s. On any error nothing changes: each problem is appended to `errors` as
/// `file: /json/path: what is wrong` and false is returned.
bool LoadPhysicsConfig(const std::string& path, std::vector<std::string>& errors);

}  // namespace th
