#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

class Player;

/// The root component of every level template: where the player's carrier is and where the camera
/// starts. A level whose item lacks either reference is refused by `LevelManager::LoadLevel`.
class LevelItem : public th::Component {
public:
    /// The level's carrier, which the camera follows.
    th::Ref<game::Player> Player;
    /// World position and rotation of the camera when the level starts.
    th::Ref<th::Node> cameraStartTran;

    static void Describe(th::Schema<LevelItem>& s);

    /// The node of `Player`, or null when it is empty.
    th::Node* PlayerNode() const;
};

}  // namespace game
