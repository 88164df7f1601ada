/*
 * Plays the state machines of an AnimatorController on a node and yields the pose to draw.
 * SetController turns the shared definition into data of this animator: a LayerRun for each layer,
 * the parameter values and fresh behaviour instances. Update carries out queued plays, then takes
 * each layer through advancing time, calling hooks, ending a finished blend and starting at most
 * one transition. Transitions test the parameters that game code sets through SetBool, SetTrigger
 * and the like. Hooks run behaviour code in the midst of these steps, so while hookDepth_ is above
 * zero Play is queued and SetController is refused.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/anim/AnimatorControllerCache.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"

namespace th {
namespace {

/// Frame times such as 1/60 s do not add up exactly in binary; times within this of a whole cycle or
/// of an exit time count as there, so that 60 frames of 1/60 s are one second.
constexpr double kTimeTolerance = 1e-9;

std::string& AssetsRootStorage() {
    static std::string root;
    return root;
}

const char* TypeName(AnimParameterType type) {
    switch (type) {
        case AnimParameterType::Bool:
            return "bool";
        case AnimParameterType::Trigger:
            return "trigger";
        case AnimParameterType::Float:
            return "float";
        case AnimParameterType::Int:
            return "int";
    }
    return "?";
}

/// Normalized times are never negative. Below 2^52 the nearest whole number is found by a truncating
/// conversion, which costs a crowd of animators far less than a library call; above it every double is
/// whole.
double NearestWhole(double t) {
    constexpr double kAllWhole = 4503599627370496.0;  // 2^52
    return t < kAllWhole ? static_cast<double>(static_cast<int64_t>(t + 0.5)) : t;
}

// Turns a step in seconds into normalized time: with length 0.5 and speed 2, a step of 0.1 s adds
// 0.4. Snapping to the near whole number lets a loop start its next cycle at exactly 1.0 instead
// of showing the clip's end once more.
double Advance(const AnimState& state, double time, double step) {
    const double t = time + step * state.speed / state.length;
    const double whole = NearestWhole(t);
    return std::abs(t - whole) < kTimeTolerance ? whole : t;
}

bool ExitTimeReached(const AnimState& state, double prev, double now, double exitTime) {
    // This guard matters for looping states with an exit time above 1. With exitTime 1.5, going
    // from 0.4 to 0.6 moves the floor below from -2 to -1, which would count as a crossing a whole
    // cycle early.
    if (now + kTimeTolerance < exitTime) {
        return false;
    }
    if (state.loop) {
        // Once per cycle: the update whose advance crosses exitTime, exitTime + 1, exitTime + 2, ...
        return std::floor(now - exitTime + kTimeTolerance) > std::floor(prev - exitTime + kTimeTolerance);
    }
    return true;
}

AnimPose SamplePose(const AnimState& state, double time) {
    if (!state.clip) {
        return {};
    }
    // A looping state at 2.25 shows a quarter of the clip, while a non-looping one holds its last
    // pose from 1 on. The fraction is scaled by the clip's own length, so the clip stretches or
    // shrinks to fill the state's length.
    const double cycle = state.loop ? time - std::floor(time) : std::min(time, 1.0);
    return state.clip->Sample(cycle * state.clip->Length());
}

std::string NameOrHash(std::string_view name, int hash) {
    return name.empty() ? "hash " + std::to_string(hash) : "'" + std::string(name) + "'";
}

}  // namespace

void Animator::Describe(Schema<Animator>& s) {
    s.Field("controller", &Animator::controller)
        .AssetFile()
        .Doc("controller file, relative to the assets root");
    s.Field("speed", &Animator::speed).Min(0.0).Doc("overall speed factor of every state");
    s.Field("applyRootMotion", &Animator::applyRootMotion);
}

void Animator::SetAssetsRoot(std::string root) {
    AssetsRootStorage() = std::move(root);
}
const std::string& Animator::AssetsRoot() {
    return AssetsRootStorage();
}

void Animator::Awake() {
    // A controller set before Awake wins over the file, and an empty path leaves the animator
    // without a controller and reports nothing.
    if (controller_ || controller.empty()) {
        return;
    }
    std::vector<std::string> errors;
    auto loaded = AnimatorControllerCache::GetAsset(AssetsRoot(), controller, errors);
    for (const std::string& e : errors) {
        Log::Error(e);
    }
    if (!loaded) {
        Fail("cannot use controller '" + JsonBounds::ExcerptText(controller) + "'");
        return;
    }
    SetController(std::move(loaded));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    // A running hook belongs to an instance in behaviours_, and CallHooks is still walking that
    // list; clearing it here would destroy both under the caller.
    if (hookDepth_ > 0) {
        Fail("SetController is refused inside a state behaviour");
        return;
    }
    controller_ = std::move(c);
    params_.clear();
    layerCount_ = 0;
    firstLayer_ = LayerRun();
    moreLayers_.clear();
    behaviours_.clear();
    pendingPlays_.clear();
    if (controller_) {
        const std::vector<Node*> noNodes;
        InstantiateContext context(GetScene(), noNodes, controller_->File());
        for (const AnimParameter& p : controller_->Parameters()) {
            // Kept in the order of the controller's parameters, because conditions and FindParam
            // use the same index for both.
            params_.push_back({p.defaultBool, p.defaultFloat, p.defaultInt});
        }
        for (const AnimLayer& layer : controller_->Layers()) {
            LayerRun run;
            run.current = layer.defaultState;
            (layerCount_ == 0 ? firstLayer_ : moreLayers_.emplace_back()) = run;
            ++layerCount_;
            auto& perState = behaviours_.emplace_back(layer.states.size());
            for (size_t s = 0; s < layer.states.size(); ++s) {
                for (const AnimBehaviourEntry& entry : layer.states[s].behaviours) {
                    perState[s].push_back(entry.Create(context));
                }
            }
        }
        // Enter hooks wait until all layers, parameters and behaviours exist, so a hook may query
        // another layer, and no list grows while its entries are in use.
        for (int l = 0; l < LayerCount(); ++l) {
            CallHooks(l, Layer(l).current, Hook::Enter, 0.0);
        }
    }
    RefreshPose();
}

void Animator::Update() {
    if (!controller_) {
        return;
    }
    // Plays requested by behaviour hooks, in the order they were asked for.
    if (!pendingPlays_.empty()) {
        std::vector<PendingPlay> pending;
        // Hooks called by PlayNow may queue further plays. Those land in the emptied member and
        // wait for the next Update, so this loop ends and its vector does not change underneath
        // it.
        pending.swap(pendingPlays_);
        for (const PendingPlay& p : pending) {
            PlayNow(p.layer, p.state, p.normalizedTime);
        }
    }
    if (!time_) {
        time_ = &GetScene().GetTime();  // a node never changes scenes
    }
    const double step = time_->DeltaTime() * speed;
    // With a zero delta or speed the layers stand still: no Update hooks, no transitions. Queued
    // plays above are still carried out.
    if (step > 0.0) {
        for (int l = 0; l < LayerCount(); ++l) {
            UpdateLayer(l, step);
        }
    }
    RefreshPose();
}

// Both states advance before any hook runs, so a hook that asks for the current or next state sees
// times of the same instant. The source of a blend gets its last Update before its Exit, and a
// destination that takes over in step 3 may use its own transitions in step 4.
void Animator::UpdateLayer(int layer, double step) {
    LayerRun& run = Layer(layer);
    const AnimLayer& def = controller_->Layers()[layer];
    // 1. Advance.
    run.prevTime = run.time;
    run.time = Advance(def.states[run.current], run.time, step);
    if (run.next >= 0) {
        run.nextPrevTime = run.nextTime;
        run.nextTime = Advance(def.states[run.next], run.nextTime, step);
        // The step already includes the animator's speed but not the state's: at speed 2, a blend
        // of 0.3 s is over in 0.15 s.
        run.blendElapsed += step;
    }
    // 2. Behaviours of the states that advanced.
    CallHooks(layer, run.current, Hook::Update, run.time);
    if (run.next >= 0) {
        CallHooks(layer, run.next, Hook::Update, run.nextTime);
    }
    // 3. A finished blend hands over to its destination.
    if (run.next >= 0 && run.blendElapsed + kTimeTolerance >= run.blendDuration) {
        FinishBlend(layer);
    }
    // 4. At most one transition.
    CheckTransitions(layer);
}

// Makes the destination the current state before calling Exit, so the hook already finds the layer
// out of its blend. The source's time is saved first because run.time is overwritten. Carrying
// over nextPrevTime lets an exit time that the destination crossed in this same update still
// count.
void Animator::FinishBlend(int layer) {
    LayerRun& run = Layer(layer);
    const int source = run.current;
    const double sourceTime = run.time;
    run.current = run.next;
    run.time = run.nextTime;
    run.prevTime = run.nextPrevTime;
    run.next = -1;
    CallHooks(layer, source, Hook::Exit, sourceTime);
}

void Animator::CheckTransitions(int layer) {
    LayerRun& run = Layer(layer);
    // A check that fired nothing need not be repeated while the same states play and
    // paramsVersion_ stands still. This holds only if each parameter change moves that version.
    if (run.quietCurrent == run.current && run.quietNext == run.next && run.quietParams == paramsVersion_) {
        return;
    }
    const AnimLayer& def = controller_->Layers()[layer];
    const AnimState& source = def.states[run.current];
    // During a blend the destination counts as playing; otherwise an Any State transition whose
    // conditions stay true would restart its own blend on each update.
    const int playing = run.next >= 0 ? run.next : run.current;
    bool timed = false;
    for (const AnimTransition& t : def.anyStateTransitions) {
        // An exit time can be reached merely by time passing, so one such transition among those
        // tested rules out skipping the next check.
        timed = timed || t.hasExitTime;
        if ((t.canTransitionToSelf || t.destination != playing) && Passes(t, source, run)) {
            StartTransition(layer, t);
            return;
        }
    }
    // While a blend runs only Any State transitions can interrupt it. The source's own are left
    // out, and those of the destination wait until it is current.
    if (run.next < 0) {
        for (const AnimTransition& t : source.transitions) {
            timed = timed || t.hasExitTime;
            if (Passes(t, source, run)) {
                StartTransition(layer, t);
                return;
            }
        }
    }
    // Nothing fired, and only the parameters or the playing states could change that.
    if (!timed) {
        run.quietCurrent = run.current;
        run.quietNext = run.next;
        run.quietParams = paramsVersion_;
    }
}

// A transition with neither exit time nor conditions passes at once. The exit time is measured on
// the current state, even during a blend.
bool Animator::Passes(const AnimTransition& t, const AnimState& source, const LayerRun& run) const {
    if (t.hasExitTime && !ExitTimeReached(source, run.prevTime, run.time, t.exitTime)) {
        return false;
    }
    for (const AnimCondition& c : t.conditions) {
        const ParamValue& v = params_[c.parameter];
        const bool isInt = controller_->Parameters()[c.parameter].type == AnimParameterType::Int;
        bool holds = false;
        switch (c.mode) {
            case AnimConditionMode::If:
                holds = v.b;
                break;
            case AnimConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimConditionMode::Greater:
                // Ints are compared as ints because a float cannot tell 16777217 from 16777216.
                holds = isInt ? v.i > c.intThreshold : v.f > c.threshold;
                break;
            case AnimConditionMode::Less:
                holds = isInt ? v.i < c.intThreshold : v.f < c.threshold;
                break;
            case AnimConditionMode::Equals:
                holds = v.i == c.intThreshold;
                break;
            case AnimConditionMode::NotEquals:
                holds = v.i != c.intThreshold;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

void Animator::StartTransition(int layer, const AnimTransition& t) {
    // Triggers are consumed before any hook runs, so one that an Exit or Enter hook sets again
    // survives for a later check.
    for (const AnimCondition& c : t.conditions) {
        if (controller_->Parameters()[c.parameter].type == AnimParameterType::Trigger) {
            Write(params_[c.parameter].b, false);
        }
    }
    LayerRun& run = Layer(layer);
    // An interrupted blend is completed at once: its destination becomes the source of the new
    // one. The source state must therefore be looked up after this, as its length may set the
    // duration: 0.25 of a 2 s state gives 0.5 s.
    if (run.next >= 0) {
        FinishBlend(layer);
    }
    const AnimState& source = controller_->Layers()[layer].states[run.current];
    const double duration = t.fixedDuration ? t.duration : t.duration * source.length;
    // Without a blend the layer cuts straight over, Exit before Enter. This also keeps
    // blendDuration above zero whenever next is set, which the division in CurrentPose needs.
    if (duration <= 0.0) {
        const int old = run.current;
        const double oldTime = run.time;
        run.current = t.destination;
        run.time = run.prevTime = 0.0;
        CallHooks(layer, old, Hook::Exit, oldTime);
        CallHooks(layer, t.destination, Hook::Enter, 0.0);
        return;
    }
    run.next = t.destination;
    run.nextTime = run.nextPrevTime = 0.0;
    run.blendElapsed = 0.0;
    run.blendDuration = duration;
    // In a blend the destination's Enter comes first; the source gets its Exit only when
    // FinishBlend runs.
    CallHooks(layer, t.destination, Hook::Enter, 0.0);
}

void Animator::Play(std::string_view state, int layer, double normalizedTime) {
    PlayByHash(AnimHash(state), state, layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, double normalizedTime) {
    PlayByHash(stateHash, {}, layer, normalizedTime);
}

void Animator::PlayByHash(int hash, std::string_view name, int layer, double normalizedTime) {
    if (!controller_) {
        Fail("Play: no controller");
        return;
    }
    // Layer -1 means the first layer that has the state, so it must skip the range check.
    if (layer != -1 && !CheckLayer(layer)) {
        return;
    }
    int state = -1;
    if (layer != -1) {
        state = controller_->Layers()[layer].FindState(hash);
    } else {
        // If only layer 1 has the state, the first pass leaves state at -1 and the second finds it
        // with layer set to 1, which ends the loop.
        for (int l = 0; l < LayerCount() && state < 0; ++l) {
            state = controller_->Layers()[l].FindState(hash);
            layer = l;
        }
    }
    if (state < 0) {
        Fail("Play: unknown state " + NameOrHash(name, hash));
        return;
    }
    if (!(std::isfinite(normalizedTime) && normalizedTime >= 0.0)) {
        Fail("Play: normalized time must be a finite number >= 0; starting at 0");
        normalizedTime = 0.0;
    }
    // Switching states now would pull the layer from under the step that called the hook. Layer,
    // state and time have been checked by this point, so mistakes are reported at the call.
    if (hookDepth_ > 0) {
        pendingPlays_.push_back({layer, state, normalizedTime});
        return;
    }
    PlayNow(layer, state, normalizedTime);
    RefreshPose();
}

void Animator::PlayNow(int layer, int state, double normalizedTime) {
    LayerRun& run = Layer(layer);
    // Copied, since the run is overwritten before the Exit hooks need the old states and times.
    // Replaying the current state also sends it Exit and Enter, and both states of a cut-off blend
    // get their Exit.
    const LayerRun old = run;
    run.current = state;
    run.time = run.prevTime = normalizedTime;
    run.next = -1;
    CallHooks(layer, old.current, Hook::Exit, old.time);
    if (old.next >= 0) {
        CallHooks(layer, old.next, Hook::Exit, old.nextTime);
    }
    CallHooks(layer, state, Hook::Enter, normalizedTime);
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    const AnimState& s = controller_->Layers()[layer].states[state];
    return {s.hash, time, s.length, s.speed, s.loop};
}

void Animator::CallHooks(int layer, int state, Hook hook, double time) {
    // The shared definition says whether the state has behaviours at all: most states have none, and
    // their figures need not touch their own lists to find out.
    if (controller_->Layers()[layer].states[state].behaviours.empty()) {
        return;
    }
    const Behaviours& list = behaviours_[layer][state];
    // One snapshot serves the whole list, so each behaviour gets the same figures whatever an
    // earlier one did.
    const AnimatorStateInfo info = Info(layer, state, time);
    ++hookDepth_;
    for (const auto& b : list) {
        switch (hook) {
            case Hook::Enter:
                b->OnStateEnter(*this, info, layer);
                break;
            case Hook::Update:
                b->OnStateUpdate(*this, info, layer);
                break;
            case Hook::Exit:
                b->OnStateExit(*this, info, layer);
                break;
        }
    }
    --hookDepth_;
}

// Works out the pose on demand and keeps it until it is stale again. Only the first layer shapes
// it; further layers still run their hooks and transitions. After 0.1 s of a 0.4 s blend the
// destination weighs 0.25.
const AnimPose& Animator::CurrentPose() const {
    if (!poseStale_) {
        return pose_;
    }
    poseStale_ = false;
    if (!controller_) {
        pose_ = {};
        return pose_;
    }
    const LayerRun& run = firstLayer_;
    const AnimLayer& def = controller_->Layers()[0];
    pose_ = SamplePose(def.states[run.current], run.time);
    if (run.next >= 0) {
        const float w = static_cast<float>(std::clamp(run.blendElapsed / run.blendDuration, 0.0, 1.0));
        pose_ = AnimPose::Lerp(pose_, SamplePose(def.states[run.next], run.nextTime), w);
    }
    return pose_;
}

int Animator::LayerCount() const {
    return layerCount_;
}

// Reports the problem itself, so callers just return their default result.
bool Animator::CheckLayer(int layer) const {
    if (!controller_) {
        Fail("no controller");
        return false;
    }
    if (layer < 0 || layer >= LayerCount()) {
        Fail("layer " + std::to_string(layer) + " is out of range (" + std::to_string(LayerCount()) +
             " layers)");
        return false;
    }
    return true;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!CheckLayer(layer)) {
        return {};
    }
    return Info(layer, Layer(layer).current, Layer(layer).time);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    // Having no next state is normal and gives an empty info without an error.
    if (!CheckLayer(layer) || Layer(layer).next < 0) {
        return {};
    }
    return Info(layer, Layer(layer).next, Layer(layer).nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return CheckLayer(layer) && Layer(layer).next >= 0;
}

// Returns an index valid for params_, or -1 after logging why. Two types can be accepted, which
// lets GetBool read triggers too; a setter that names one type refuses others instead of writing a
// field no condition reads.
int Animator::FindParam(int hash, std::string_view name, AnimParameterType a, AnimParameterType b,
                        const char* wanted) const {
    if (!controller_) {
        Fail(std::string(wanted) + " parameter " + NameOrHash(name, hash) + ": no controller");
        return -1;
    }
    const int index = controller_->FindParameter(hash);
    if (index < 0) {
        Fail("unknown parameter " + NameOrHash(name, hash));
        return -1;
    }
    const AnimParameter& p = controller_->Parameters()[index];
    if (p.type != a && p.type != b) {
        Fail("parameter '" + p.name + "' is a " + TypeName(p.type) + ", not a " + wanted);
        return -1;
    }
    return index;
}

void Animator::Fail(const std::string& what) const {
    Log::Error("Animator on '" + GetNode().Name() + "': " + what);
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = FindParam(AnimHash(name), name, AnimParameterType::Bool, "bool"); i >= 0) {
        // Setters change values through Write, as StartTransition does when it clears triggers,
        // and do not assign directly.
        Write(params_[i].b, value);
    }
}
void Animator::SetBool(int hash, bool value) {
    if (int i = FindParam(hash, {}, AnimParameterType::Bool, "bool"); i >= 0) {
        Write(params_[i].b, value);
    }
}
bool Animator::GetBool(std::string_view name) const {
    const int i =
        FindParam(AnimHash(name), name, AnimParameterType::Bool, AnimParameterType::Trigger, "bool");
    return i >= 0 && params_[i].b;
}
bool Animator::GetBool(int hash) const {
    const int i = FindParam(hash, {}, AnimParameterType::Bool, AnimParameterType::Trigger, "bool");
    return i >= 0 && params_[i].b;
}
// The trigger stays set over any number of updates until a transition that tests it fires or
// ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = FindParam(AnimHash(name), name, AnimParameterType::Trigger, "trigger"); i >= 0) {
        Write(params_[i].b, true);
    }
}
void Animator::SetTrigger(int hash) {
    if (int i = FindParam(hash, {}, AnimParameterType::Trigger, "trigger"); i >= 0) {
        Write(params_[i].b, true);
    }
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = FindParam(AnimHash(name), name, AnimParameterType::Trigger, "trigger"); i >= 0) {
        Write(params_[i].b, false);
    }
}
void Animator::ResetTrigger(int hash) {
    if (int i = FindParam(hash, {}, AnimParameterType::Trigger, "trigger"); i >= 0) {
        Write(params_[i].b, false);
    }
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = FindParam(AnimHash(name), name, AnimParameterType::Float, "float"); i >= 0) {
        Write(params_[i].f, value);
    }
}
void Animator::SetFloat(int hash, float value) {
    if (int i = FindParam(hash, {}, AnimParameterType::Float, "float"); i >= 0) {
        Write(params_[i].f, value);
    }
}
float Animator::GetFloat(std::string_view name) const {
    const int i = FindParam(AnimHash(name), name, AnimParameterType::Float, "float");
    // A failed lookup gives 0, the same as a real zero; only the log tells them apart.
    return i >= 0 ? params_[i].f : 0.0f;
}
float Animator::GetFloat(int hash) const {
    const int i = FindParam(hash, {}, AnimParameterType::Float, "float");
    return i >= 0 ? params_[i].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
    if (int i = FindParam(AnimHash(name), name, AnimParameterType::Int, "int"); i >= 0) {
        Write(params_[i].i, value);
    }
}
void Animator::SetInteger(int hash, int32_t value) {
    if (int i = FindParam(hash, {}, AnimParameterType::Int, "int"); i >= 0) {
        Write(params_[i].i, value);
    }
}
int32_t Animator::GetInteger(std::string_view name) const {
    const int i = FindParam(AnimHash(name), name, AnimParameterType::Int, "int");
    return i >= 0 ? params_[i].i : 0;
}
int32_t Animator::GetInteger(int hash) const {
    const int i = FindParam(hash, {}, AnimParameterType::Int, "int");
    return i >= 0 ? params_[i].i : 0;
}

}  // namespace th
