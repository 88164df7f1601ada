#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/MonoSingleton.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

class LevelItem;

/// Turns a saved level index into the one level copy under `readLevel`, and clears, advances or
/// replays it. One per scene (`LevelManager::Instance()`); main thread only.
///
/// Index mapping: 0 is `guideLevel`; k >= 1 is `levels[k mod n]`, so the regular levels cycle for ever
/// (the first entry is first reached at k = n). A load that cannot be served (negative index, empty
/// `guideLevel`, empty `levels` for k >= 1, an empty entry, a level file that fails to load, a copy that
/// fails to build, a copy without a `LevelItem` at its root or with an empty `Player` or
/// `cameraStartTran`) is a logged error naming the index or template: the camera, the game state and the
/// analytics are left untouched and no part of the refused copy stays in the scene or ever wakes.
class LevelManager : public MonoSingleton<LevelManager> {
public:
    /// The regular levels, for indexes >= 1. From a designer file, each is read when it is first made
    /// current (a deferred reference), so a scene costs only the levels that are played.
    std::vector<th::TemplateRef> levels;
    /// The tutorial level, index 0 only; read as `levels` are.
    th::TemplateRef guideLevel;
    /// Confetti played when a level is won.
    th::Ref<th::ParticleEffect> coniff;
    /// Its world height is the water surface.
    th::Ref<th::Node> waterHorizontalLine;
    /// Parent of the level copy, which is made at its world position; holds no other children.
    th::Ref<th::Node> readLevel;

    static void Describe(th::Schema<LevelManager>& s);

    /// Makes the copy of the template for `level` (every caller passes the saved index), points the
    /// camera follower at its carrier from its camera pose, switches it on, sets the state to `None` and
    /// reports the level-started event with the saved index as decimal text.
    void LoadLevel(int32_t level);
    /// Raises the saved index, clears the level, loads the new saved index.
    void NextLevel();
    /// Clears the level and loads the saved index again.
    void RestLevel();
    /// Switches the confetti on and plays it from the beginning.
    void Play();

    /// The template `level` maps to, or empty with a logged error naming the index.
    th::TemplateRef TemplateFor(int32_t level) const;

private:
    /// Stops the camera, recovers every pooled effect, forgets the boss fight and destroys the level
    /// copy (at the end of this frame; the next copy stands beside it until then).
    void Clear();
    /// The item at the copy's root when it names both its carrier and camera pose, else null (logged).
    LevelItem* CheckedItem(th::Node& copy, const th::TemplateRef& source) const;
    /// An inactive holder where a copy is built and checked before it may wake.
    th::Node* Staging();

    th::Ref<th::Node> staging_;
};

}  // namespace game
