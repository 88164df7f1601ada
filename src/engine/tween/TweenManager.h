#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenGuard.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenOptions.h"

namespace th {

class Node;
class Scene;
class Tween;
class TweenTrack;

/// Owns and plays the tweens of one scene: `scene.Service<TweenManager>()`.
///
/// Every tween advances once per frame in the tween step (frame step 6, after timers and routines,
/// before LateUpdate) by the frame's game time, so the time scale applies and a time scale of 0
/// freezes every tween. Tweens advance in the order they were created. A new tween first advances in
/// the next tween step: the same frame when made in Update or a timer, the next frame when made in a
/// tween callback during the tween step.
///
/// Node tweens hold a `Ref<Node>`; getter/setter tweens take an optional guard object. When the target
/// is destroyed the tween is killed quietly at the next tween step, paused or not: no callback runs and
/// the target is never touched again.
/// A tween reads its start value when it starts (after its delay), so tweens chained through
/// OnComplete or a sequence begin where the previous one ended.
///
/// Durations are game seconds; a negative duration is taken as 0, which sets the end value in the
/// first tween step. Every tween eases with `Ease::OutQuad` unless told otherwise. Once running, the
/// tween step allocates no memory; making tweens does (their callbacks and tracks).
class TweenManager : public SceneService {
public:
    explicit TweenManager(Scene& scene);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Node tweens. A null node gives an empty handle and a logged error.

    /// World position to `end` (metres).
    TweenHandle Move(Node* node, const glm::vec3& end, double duration);
    /// One world axis; the other two are left to whatever else moves the node.
    TweenHandle MoveX(Node* node, float x, double duration);
    TweenHandle MoveY(Node* node, float y, double duration);
    TweenHandle MoveZ(Node* node, float z, double duration);
    /// Local position (relative to the parent) to `end`.
    TweenHandle LocalMove(Node* node, const glm::vec3& end, double duration);
    TweenHandle LocalMoveX(Node* node, float x, double duration);
    TweenHandle LocalMoveY(Node* node, float y, double duration);
    TweenHandle LocalMoveZ(Node* node, float z, double duration);
    /// World position to `end` in `jumps` hops (>= 1) of `height` metres above the straight line (see
    /// JumpTrack): the horizontal part eases, each hop's arc peaks at exactly `height` at mid-hop.
    TweenHandle Jump(Node* node, const glm::vec3& end, float height, int jumps, double duration);
    /// World rotation to Euler angles in degrees, by default the shortest way round on each axis.
    TweenHandle Rotate(Node* node, const glm::vec3& endDegrees, double duration,
                       RotateMode mode = RotateMode::Shortest);
    TweenHandle LocalRotate(Node* node, const glm::vec3& endDegrees, double duration,
                            RotateMode mode = RotateMode::Shortest);
    /// Local scale to `end` (factors).
    TweenHandle Scale(Node* node, const glm::vec3& end, double duration);
    TweenHandle Scale(Node* node, float end, double duration);
    /// Shakes the local position and returns it to where it was (see ShakeTrack and ShakeSettings).
    /// Without a seed in `settings`, the seed is drawn from this manager's generator (see SetSeed).
    TweenHandle Shake(Node* node, double duration, const ShakeSettings& settings = {});

    // Getter/setter tweens: any float, vector or colour, e.g. a material's colour or an image's alpha.
    // The getter runs once, when the tween starts; the setter every frame it advances.

    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end,
                   double duration, TweenGuard guard = {});
    TweenHandle To(std::function<glm::vec3()> getter, std::function<void(const glm::vec3&)> setter,
                   const glm::vec3& end, double duration, TweenGuard guard = {});
    TweenHandle To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                   double duration, TweenGuard guard = {});
    /// A number running from `from` to `to` (a counter on a label, a fade with a known start).
    TweenHandle Value(float from, float to, double duration, std::function<void(float)> setter,
                      TweenGuard guard = {});

    /// An empty sequence; build it in this frame (see Sequence).
    Sequence CreateSequence();

    /// Kills every tween that writes to `target` (a node, or the guard object of getter/setter tweens),
    /// also inside sequences, as `TweenHandle::Kill(complete)` does. Returns how many were killed.
    int KillTweensOf(const Object* target, bool complete = false);
    /// Kills every tween and sequence.
    void KillAll(bool complete = false);
    /// Tweens and sequences still playing or paused, not counting tweens inside sequences.
    int ActiveCount() const;

    /// Reseeds the generator that shakes without a seed of their own draw from. A new manager starts
    /// from a fixed seed, so runs replay exactly.
    void SetSeed(uint32_t seed) { random_.seed(seed); }

    /// Frame step 6: advances every playing tween by the frame's game time.
    void OnTweenStep() override;

private:
    friend class TweenHandle;
    friend class Sequence;

    static constexpr uint32_t kDefaultSeed = 0x71DE5EEDu;

    /// The live tween in slot `index` of `generation`, or null if it is gone (or its sequence is).
    Tween* Find(uint32_t index, uint32_t generation) const;
    Tween& Allocate();
    TweenHandle HandleOf(const Tween& tween);
    TweenHandle Add(std::unique_ptr<TweenTrack> track, double duration);
    void Free(Tween& tween);

    Scene& scene_;
    std::shared_ptr<ObjectLife> life_;
    std::vector<std::unique_ptr<Tween>> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Tween*> order_;  // tweens the manager drives itself, in creation order
    std::mt19937 random_{kDefaultSeed};
};

}  // namespace th
