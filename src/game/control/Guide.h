#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/control/PlatformAngle.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

class GuideUI;
class Player;

/// The tutorial of a level: after the player has been idle for 1 s, and then 3 idle seconds after each
/// demonstration ends, the UI manager's hand acts out an aiming drag while this guide drives the
/// player's real aim with it (arrow shown, neighbour at its heading highlighted). The demonstration
/// ends at the angle of the `_list` entry for the platform the crowd stands on; the aim is then hidden
/// and the highlight cleared. "Idle" means the player may operate and no finger is down
/// (`Player::GetInputDown` false); otherwise the countdown pauses, it is not reset. A touch during a
/// demonstration hides the hand at once and leaves the aim to the finger.
///
/// The guide ends for good, silently, when `_list` is empty or the crowd stands on no platform or on
/// one without an entry. Counts game time: a time scale of 0 holds the countdown and the hand.
/// The hand outlives the level; its callbacks into a guide that has been destroyed do nothing.
class Guide : public th::Component {
public:
    using PlatformAngle = game::PlatformAngle;

    /// The level's player controller.
    th::Ref<Player> _player;
    /// The hand; replaced at start by the UI manager's `guideUi` when there is a UI manager.
    th::Ref<GuideUI> _guideUi;
    /// The prepared path, first entry the starting platform. Not to be changed once the guide started.
    std::vector<PlatformAngle> _list;
    /// A demonstration is running.
    bool isPlaying = false;
    /// Game seconds of idleness left before the next demonstration.
    float timer = 1.0f;

    static void Describe(th::Schema<Guide>& s);

    /// Takes the hand from the UI manager, resets it and switches it on; starts the 1 s countdown at the
    /// first entry. Without a hand it logs an error and never plays.
    void Start() override;
    /// The idle countdown.
    void Update() override;

    /// Starts one demonstration for the platform the crowd stands on, or ends the guide when that
    /// platform has no entry.
    void PlayGuide();
    /// The first entry, in list order, for the player's current platform; null when there is none or the
    /// player stands on no platform.
    const PlatformAngle* GetCurPlatFormAngle() const;
    /// The hand's aim vector of this frame: hides the hand while a finger is down, else aims the player
    /// the opposite way, as a pull back does.
    void Rote(const glm::vec3& dir);

private:
    void OnDemonstrationEnd();

    /// The entry in use; null once the guide has ended (or before it started).
    const PlatformAngle* _CurPlatform = nullptr;
};

}  // namespace game
