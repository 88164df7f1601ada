#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Node;
class ParticleEffect;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// A pickup on a platform. Once picked up, each of its models flies to the point that the main camera
/// shows where the UI's diamond icon is (at the diamond's own depth), closing 5 x the frame's game time
/// (at most all) of its remaining distance each frame. A model closer than 0.01 units to that point
/// switches off and pays `source` coins (`Data::UpdateCoin`), and the shown count is refreshed. Models
/// switched off before the flight never arrive and never pay.
class Diamond : public th::Component {
public:
    /// The models that fly to the icon.
    std::vector<th::Ref<th::Node>> diamondModes;
    /// Coins paid per arriving model.
    int32_t source = 3;

    static void Describe(th::Schema<Diamond>& s);

    /// Switches the idle glow off and starts the flight.
    void PickUp();
    /// Moves the flying models while the flight lasts (see the class comment).
    void Update() override;

    /// True while models are flying.
    bool IsPick() const { return _isPick; }
    /// Models arrived so far.
    int32_t Num() const { return num; }

private:
    th::Ref<th::ParticleEffect> _particleSystem;
    bool _isPick = false;
    int32_t num = 0;
};

}  // namespace game
