#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimHash.h"
#include "engine/anim/AnimPose.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"

namespace th {

class Time;
template <class T>
class Schema;

/// Plays an `AnimatorController` on its node: keeps the parameter values, the playing state of every
/// layer, and the pose the renderer draws.
///
/// Each `Update` (game time, so time scale 0 freezes it, as does `speed` 0), per layer in order:
///  1. the playing state (and the destination of a blend) advance by
///     game seconds x `speed` x state speed / state length;
///  2. `OnStateUpdate` of their behaviours;
///  3. a blend that has run its duration ends: the destination becomes current, the source exits;
///  4. transitions are checked, Any State transitions first, then the current state's, each list in
///     its order; the first that passes fires, consumes the triggers it tests, and the update of this
///     layer ends (at most one transition per layer per update). A transition of duration 0 switches at
///     once (exit, then enter, at normalized time 0); a longer one starts a blend, during which the
///     source stays current, only Any State transitions are checked, and one that fires completes the
///     blend in progress first.
/// A trigger stays set until a transition consumes it or `ResetTrigger`.
///
/// Calls with an unknown parameter or state name, a parameter of the wrong type, or a layer index out
/// of range do nothing but log an error, as does any call before the animator has a controller.
class Animator : public Component {
public:
    /// Overall speed factor, multiplying every state's own; 0 (or less) freezes the animator. State
    /// behaviours may set it, e.g. to state length / wanted duration to fit a state into a fixed time.
    double speed = 1.0;
    /// Whether the clip's root motion should move the node. Our procedural clips move only limbs and
    /// the body height in the pose, so the animator never moves the node; the flag is for the game and
    /// the renderer to read.
    bool applyRootMotion = false;

    /// Controller file, relative to the assets root (e.g. "anim/soldier.json") and inside it (see
    /// `AssetPath`). Read once, in `Awake`; code that makes animators at run time calls `SetController`
    /// instead.
    std::string controller;

    static void Describe(Schema<Animator>& s);

    /// Where relative `controller` paths start; the app sets it once at start-up (empty: the working
    /// directory).
    static void SetAssetsRoot(std::string root);
    static const std::string& AssetsRoot();
    /// The hash the hash overloads take: compute it once and keep it (stable across runs and machines).
    static constexpr int StringToHash(std::string_view name) { return AnimHash(name); }

    /// Takes `controller` (null: none): parameters back to their defaults, one new instance of every
    /// behaviour per state, every layer entered in its default state (`OnStateEnter`) at time 0.
    /// Refused (logged) from inside a behaviour hook.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* GetController() const { return controller_.get(); }

    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    /// A bool's value, or whether a trigger is set; false after a logged error.
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int hash, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int hash) const;
    void SetInteger(std::string_view name, int32_t value);
    void SetInteger(int hash, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    int32_t GetInteger(int hash) const;

    /// Switches `layer` (-1: the first layer that has the state) to `state` at once, without blend,
    /// restarting it at `normalizedTime` (>= 0) even if it is already playing: the playing state (and a
    /// blend's destination) exit, then `state` enters. Called from a behaviour hook, it takes effect at
    /// the start of the next update instead.
    void Play(std::string_view state, int layer = -1, double normalizedTime = 0.0);
    void Play(int stateHash, int layer = -1, double normalizedTime = 0.0);

    int LayerCount() const;
    /// The state `layer` is playing; during a blend, the source.
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    /// The destination of the blend in `layer`, or "no state" when not blending.
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    /// The pose of layer 0 after the last update or `Play`, blended during a blend; the neutral pose
    /// without a controller. Sampled when first asked for after a change: most figures are drawn from
    /// their own motion, and nobody pays for a pose that nobody reads.
    const AnimPose& CurrentPose() const;

    void Awake() override;
    void Update() override;

private:
    struct ParamValue {
        bool b = false;
        float f = 0.0f;
        int32_t i = 0;
    };
    // The fields a standing figure's update reads lead.
    struct LayerRun {
        int current = 0;
        int next = -1;  ///< blend destination, or -1
        // The last transition check found nothing to fire, none of the transitions it looked at waits
        // for an exit time, and it ran with these states playing and these parameter values: until one
        // of them changes, checking again finds nothing again. `quietCurrent` -1: no such check.
        int quietCurrent = -1;
        int quietNext = -1;
        uint64_t quietParams = 0;
        double time = 0.0;
        double prevTime = 0.0;  ///< `time` before this update's advance, for exit-time crossings
        double nextTime = 0.0;
        double nextPrevTime = 0.0;
        double blendElapsed = 0.0;  ///< seconds of animator time
        double blendDuration = 0.0;
    };
    struct PendingPlay {
        int layer;
        int state;
        double normalizedTime;
    };
    enum class Hook { Enter, Update, Exit };
    using Behaviours = std::vector<std::unique_ptr<StateMachineBehaviour>>;

    int FindParam(int hash, std::string_view name, AnimParameterType a, AnimParameterType b,
                  const char* wanted) const;
    int FindParam(int hash, std::string_view name, AnimParameterType type, const char* wanted) const {
        return FindParam(hash, name, type, type, wanted);
    }
    void PlayByHash(int hash, std::string_view name, int layer, double normalizedTime);
    void PlayNow(int layer, int state, double normalizedTime);

    void UpdateLayer(int layer, double step);
    void FinishBlend(int layer);
    void CheckTransitions(int layer);
    bool Passes(const AnimTransition& t, const AnimState& source, const LayerRun& run) const;
    void StartTransition(int layer, const AnimTransition& t);

    AnimatorStateInfo Info(int layer, int state, double time) const;
    void CallHooks(int layer, int state, Hook hook, double time);
    /// Stores a parameter value, counting it as a change only when it differs.
    template <class T>
    void Write(T& slot, T value) {
        if (slot != value) {
            ++paramsVersion_;
        }
        slot = value;
    }
    void RefreshPose() { poseStale_ = true; }
    LayerRun& Layer(int layer) { return layer == 0 ? firstLayer_ : moreLayers_[layer - 1]; }
    const LayerRun& Layer(int layer) const { return layer == 0 ? firstLayer_ : moreLayers_[layer - 1]; }
    bool CheckLayer(int layer) const;
    void Fail(const std::string& what) const;

    // What every update reads comes first, close together: a crowd updates thousands of animators a
    // frame, and each should cost as few cache lines as it can.
    std::shared_ptr<const AnimatorController> controller_;
    const Time* time_ = nullptr;  ///< the scene's clock, taken at the first update
    std::vector<PendingPlay> pendingPlays_;
    /// Counts changes of parameter values; a transition check seen quiet stays quiet while it holds.
    uint64_t paramsVersion_ = 0;
    int hookDepth_ = 0;
    mutable bool poseStale_ = false;
    int layerCount_ = 0;
    LayerRun firstLayer_;               ///< most controllers have one layer: kept in the animator itself
    std::vector<LayerRun> moreLayers_;  ///< layers 1, 2, ...
    mutable AnimPose pose_;
    std::vector<ParamValue> params_;
    std::vector<std::vector<Behaviours>> behaviours_;  ///< [layer][state]
};

}  // namespace th
