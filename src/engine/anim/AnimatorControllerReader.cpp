/*
 * Builds a controller from a parsed JSON document, replacing names by indices or registry entries
 * and reporting problems with the JSON pointer of the place. Read walks down from parameters to
 * layers, states, transitions and conditions, each level extending the pointer it was given.
 * Parameters come before layers, because conditions look them up through controller_, which Read
 * sets for the length of the walk. Most problems do not stop the walk, so one run can report
 * several. Whether errors_ has grown decides at the end between the controller and null.
 */
#include "engine/anim/AnimatorControllerReader.h"

#include "engine/anim/AnimBehaviourRegistry.h"
#include "engine/anim/AnimHash.h"
#include "engine/anim/AnimationClipRegistry.h"
#include "engine/core/JsonBounds.h"

namespace th {
namespace {

/// JSON pointer of member `key` under `at` (RFC 6901 escaping).
std::string Ptr(const std::string& at, std::string_view key) {
    return at + "/" + JsonBounds::PointerToken(key);
}

// Array elements are addressed by position, so "/layers" and 0 give "/layers/0"; digits need no
// escaping.
std::string Ptr(const std::string& at, size_t index) {
    return at + "/" + std::to_string(index);
}

std::string Quoted(std::string_view s) {
    return "'" + JsonBounds::ExcerptText(s) + "'";
}

/// Remembers the names of one list and tells repeats and hash collisions.
class NameSet {
public:
    /// False, with the problem in `what`, if `name` or its hash was seen before.
    bool Add(const std::string& name, const std::string& at, std::string& what) {
        const int hash = AnimHash(name);
        for (const auto& [seenName, seenAt] : seen_) {
            if (seenName == name) {
                what = "duplicate name " + Quoted(name) + " (first at " + seenAt + ")";
                return false;
            }
            // Lookups at run time go by hash alone, and FindParameter returns the first match, so
            // the second of two colliding names could never be reached.
            if (AnimHash(seenName) == hash) {
                what = "name " + Quoted(name) + " has the same hash as " + Quoted(seenName) + "; rename one";
                return false;
            }
        }
        seen_.emplace_back(name, at);
        return true;
    }

private:
    // Each accepted name with the JSON pointer where it stood, so that a repeat can point back to
    // the first use.
    std::vector<std::pair<std::string, std::string>> seen_;
};

// For speed, exitTime and duration, where 0 is a legal value.
constexpr FieldConstraints kNonNegative{0.0, std::nullopt, false};
// For a state's length, which must not be 0 because the animator divides by it when it advances a
// state.
constexpr FieldConstraints kPositive{std::nullopt, std::nullopt, true};

}  // namespace

AnimatorControllerReader::AnimatorControllerReader(std::string file, std::vector<std::string>& errors)
    : file_(std::move(file)), errors_(errors) {}

std::shared_ptr<const AnimatorController> AnimatorControllerReader::Read(const Json& doc) {
    // The caller's list may already hold lines from other files, so success means that it has not
    // grown, not that it is empty.
    const size_t errorsBefore = errors_.size();
    // The constructor is private and open to this class as a friend; std::make_shared could not
    // call it.
    std::shared_ptr<AnimatorController> out(new AnimatorController());
    out->file_ = file_;
    controller_ = out.get();
    // Unknown keys are reported but still count as a usable object, so the known parts are read
    // and checked as well.
    if (ExpectObject(doc, "", {"parameters", "layers"})) {
        if (const Json* params = Array(doc, "", "parameters", false)) {
            NameSet names;
            for (size_t i = 0; i < params->size(); ++i) {
                const std::string at = Ptr("/parameters", i);
                // The slot is added before reading, even for a faulty entry, so that positions
                // here match those in the file. The reference is used only until the next
                // emplace_back, which may move the elements.
                AnimParameter& p = out->parameters_.emplace_back();
                ReadParameter((*params)[i], at, p);
                std::string what;
                // A missing or empty name has already been reported by ReadParameter; adding it to
                // the set would report two such entries as duplicates too.
                if (!p.name.empty() && !names.Add(p.name, at + "/name", what)) {
                    Error(at + "/name", what);
                }
            }
        }
        if (const Json* layers = Array(doc, "", "layers", true)) {
            if (layers->empty()) {
                Error("/layers", "must list at least one layer");
            }
            NameSet names;
            for (size_t i = 0; i < layers->size(); ++i) {
                const std::string at = Ptr("/layers", i);
                AnimLayer& layer = out->layers_.emplace_back();
                ReadLayer((*layers)[i], at, layer);
                std::string what;
                if (!layer.name.empty() && !names.Add(layer.name, at + "/name", what)) {
                    Error(at + "/name", what);
                }
            }
        }
    }
    // The pointer is borrowed from the local controller and would dangle once that is released.
    controller_ = nullptr;
    if (errors_.size() != errorsBefore) {
        return nullptr;
    }
    return out;
}

// Fills one parameter. An absent default leaves the matching field of out as AnimParameter
// initialized it, and a bad type ends the reading after the name, which is kept so that conditions
// can still find the parameter.
void AnimatorControllerReader::ReadParameter(const Json& p, const std::string& at, AnimParameter& out) {
    if (!ExpectObject(p, at, {"name", "type", "default"})) {
        return;
    }
    if (Name(p, at, out.name)) {
        out.hash = AnimHash(out.name);
    }
    std::string type;
    if (!Read(p, at, "type", type, true)) {
        return;
    }
    if (type == "bool") {
        out.type = AnimParameterType::Bool;
        Read(p, at, "default", out.defaultBool);
    } else if (type == "trigger") {
        out.type = AnimParameterType::Trigger;
        // The key list above is shared by the four types, so the one type that may not have a
        // default has to refuse it here.
        if (p.contains("default")) {
            Error(at + "/default", "a trigger has no default: it starts unset");
        }
    } else if (type == "float") {
        out.type = AnimParameterType::Float;
        Read(p, at, "default", out.defaultFloat);
    } else if (type == "int") {
        out.type = AnimParameterType::Int;
        Read(p, at, "default", out.defaultInt);
    } else {
        Error(at + "/type", "unknown parameter type " + Quoted(type) + " (bool, trigger, float or int)");
    }
}

// Reads a layer in two passes over its states: the first maps names to positions, the second reads
// the contents. Default state and transitions are then stored as positions in out.states.
void AnimatorControllerReader::ReadLayer(const Json& layer, const std::string& at, AnimLayer& out) {
    if (!ExpectObject(layer, at, {"name", "defaultState", "states", "anyStateTransitions"})) {
        return;
    }
    Name(layer, at, out.name);
    const Json* states = Array(layer, at, "states", true);
    if (!states) {
        return;
    }
    if (states->empty()) {
        Error(at + "/states", "must list at least one state");
    }
    // Names first, so that a transition may lead to a state listed after it.
    StateIndex index;
    NameSet names;
    for (size_t i = 0; i < states->size(); ++i) {
        const Json& s = (*states)[i];
        const std::string nameAt = Ptr(at + "/states", i) + "/name";
        // States with a malformed or missing name are passed over silently here, because ReadState
        // reports them in the second pass.
        if (s.is_object() && s.contains("name") && s["name"].is_string()) {
            const std::string name = s["name"].get<std::string>();
            std::string what;
            if (!name.empty() && !names.Add(name, nameAt, what)) {
                Error(nameAt, what);
            }
            // Done even after a name clash, so that references to the name do not add misleading
            // "unknown state" lines.
            index.emplace(name, static_cast<int>(i));
        }
    }
    // Sized up front, so that state i of the file is element i here even if an earlier one is
    // faulty; the positions in index depend on it.
    out.states.resize(states->size());
    for (size_t i = 0; i < states->size(); ++i) {
        ReadState((*states)[i], Ptr(at + "/states", i), index, out.states[i]);
    }
    std::string defaultState;
    if (Read(layer, at, "defaultState", defaultState, true)) {
        auto it = index.find(defaultState);
        if (it == index.end()) {
            Error(at + "/defaultState", "unknown state " + Quoted(defaultState));
        } else {
            out.defaultState = it->second;
        }
    }
    if (const Json* any = Array(layer, at, "anyStateTransitions", false)) {
        for (size_t i = 0; i < any->size(); ++i) {
            AnimTransition t;
            if (ReadTransition((*any)[i], Ptr(at + "/anyStateTransitions", i), index, true, t)) {
                // File order is kept, and it matters: the animator fires the first transition that
                // passes.
                out.anyStateTransitions.push_back(std::move(t));
            }
        }
    }
}

void AnimatorControllerReader::ReadState(const Json& state, const std::string& at, const StateIndex& states,
                                         AnimState& out) {
    if (!ExpectObject(state, at, {"name", "clip", "length", "loop", "speed", "behaviours", "transitions"})) {
        return;
    }
    if (Name(state, at, out.name)) {
        out.hash = AnimHash(out.name);
    }
    std::string clipName;
    // Kept apart from out.clip, which also stays null when a clip is named but unknown.
    const bool hasClip = state.contains("clip");
    if (hasClip && Read(state, at, "clip", clipName)) {
        out.clip = AnimationClipRegistry::Find(clipName);
        if (!out.clip) {
            Error(at + "/clip", "unknown clip " + Quoted(clipName));
        }
    }
    // An explicit length wins over the clip's own. Without one, a valid clip supplies it. With a
    // misspelled clip and no length, only the clip is reported, since the missing length is just a
    // consequence.
    if (state.contains("length")) {
        Read(state, at, "length", out.length, true, kPositive);
    } else if (out.clip) {
        out.length = out.clip->Length();
    } else if (!hasClip) {
        Error(at + "/length", "is required when the state has no clip");
    }
    Read(state, at, "loop", out.loop);
    Read(state, at, "speed", out.speed, false, kNonNegative);
    if (const Json* behaviours = Array(state, at, "behaviours", false)) {
        for (size_t i = 0; i < behaviours->size(); ++i) {
            AnimBehaviourEntry entry;
            if (ReadBehaviour((*behaviours)[i], Ptr(at + "/behaviours", i), entry)) {
                out.behaviours.push_back(std::move(entry));
            }
        }
    }
    if (const Json* transitions = Array(state, at, "transitions", false)) {
        for (size_t i = 0; i < transitions->size(); ++i) {
            AnimTransition t;
            if (ReadTransition((*transitions)[i], Ptr(at + "/transitions", i), states, false, t)) {
                out.transitions.push_back(std::move(t));
            }
        }
    }
}

// Looks up the behaviour type and lets it decode its own fields. The keys are not checked with
// ExpectObject here, because which ones are allowed depends on the type.
bool AnimatorControllerReader::ReadBehaviour(const Json& behaviour, const std::string& at,
                                             AnimBehaviourEntry& out) {
    if (!behaviour.is_object()) {
        Error(at, "expected an object, got " + schema_detail::TypeName(behaviour));
        return false;
    }
    std::string typeName;
    if (!Read(behaviour, at, "type", typeName, true)) {
        return false;
    }
    out.type = AnimBehaviourRegistry::Find(typeName);
    if (!out.type) {
        Error(at + "/type", "unknown behaviour " + Quoted(typeName));
        return false;
    }
    // The decoder receives the whole object, "type" included, and this reader as its context,
    // along with the pointer for its error lines.
    out.fields = out.type->decode(behaviour, *this, at);
    return static_cast<bool>(out.fields);
}

bool AnimatorControllerReader::ReadTransition(const Json& transition, const std::string& at,
                                              const StateIndex& states, bool fromAny, AnimTransition& out) {
    // Only Any State transitions accept canTransitionToSelf; in a state's own list it is reported
    // as an unknown field.
    const bool shaped =
        fromAny ? ExpectObject(transition, at,
                               {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                                "canTransitionToSelf"})
                : ExpectObject(transition, at,
                               {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration"});
    if (!shaped) {
        return false;
    }
    // Taken after the key check, so an unknown key alone does not make this return false, though
    // its error line still makes Read return null.
    const size_t errorsBefore = errors_.size();
    std::string to;
    if (Read(transition, at, "to", to, true)) {
        auto it = states.find(to);
        if (it == states.end()) {
            Error(at + "/to", "unknown state " + Quoted(to));
        } else {
            // A position in the layer's states, valid because index and out.states follow the same
            // file order.
            out.destination = it->second;
        }
    }
    if (const Json* conditions = Array(transition, at, "conditions", false)) {
        for (size_t i = 0; i < conditions->size(); ++i) {
            AnimCondition c;
            if (ReadCondition((*conditions)[i], Ptr(at + "/conditions", i), c)) {
                out.conditions.push_back(c);
            }
        }
    }
    Read(transition, at, "hasExitTime", out.hasExitTime);
    // Relies on hasExitTime having been read just before. An exitTime without it would have no
    // effect, so it is refused rather than ignored.
    if (transition.contains("exitTime") && !out.hasExitTime) {
        Error(at + "/exitTime", "is given but hasExitTime is not true");
    }
    Read(transition, at, "exitTime", out.exitTime, false, kNonNegative);
    Read(transition, at, "duration", out.duration, false, kNonNegative);
    Read(transition, at, "fixedDuration", out.fixedDuration);
    Read(transition, at, "canTransitionToSelf", out.canTransitionToSelf);
    // Looks at the JSON rather than at out.conditions, which lacks conditions that failed to read.
    // A transition whose only condition names an unknown parameter thus gets that one error, not
    // also "needs conditions".
    const bool hasConditions = transition.contains("conditions") && transition["conditions"].is_array() &&
                               !transition["conditions"].empty();
    if (!out.hasExitTime && !hasConditions) {
        Error(at, "needs conditions or an exit time");
    }
    return errors_.size() == errorsBefore;
}

// Resolves the parameter first, since its type decides which comparisons are allowed and which
// threshold field is filled. On false the caller drops the condition.
bool AnimatorControllerReader::ReadCondition(const Json& condition, const std::string& at,
                                             AnimCondition& out) {
    if (!ExpectObject(condition, at, {"param", "is", "greater", "less", "equals", "notEquals"})) {
        return false;
    }
    std::string name;
    if (!Read(condition, at, "param", name, true)) {
        return false;
    }
    const int index = controller_->FindParameter(AnimHash(name));
    if (index < 0) {
        Error(at + "/param", "unknown parameter " + Quoted(name));
        return false;
    }
    out.parameter = index;

    std::string_view given;
    // Finds the one comparison key, leaving given empty if there is none. Keys are tried in this
    // order, not the file's, so with both "less" and "greater" present the error points at "less".
    for (std::string_view key : {"is", "greater", "less", "equals", "notEquals"}) {
        if (condition.contains(key)) {
            if (!given.empty()) {
                Error(Ptr(at, key), "give one comparison, not several");
                return false;
            }
            given = key;
        }
    }
    // Points at the offending comparison, or at the condition itself when none was given.
    const std::string comparisonAt = given.empty() ? at : Ptr(at, given);
    switch (controller_->Parameters()[index].type) {
        case AnimParameterType::Trigger:
            if (!given.empty()) {
                Error(comparisonAt, "trigger " + Quoted(name) + " takes no comparison");
                return false;
            }
            out.mode = AnimConditionMode::If;
            return true;
        case AnimParameterType::Bool: {
            if (!given.empty() && given != "is") {
                Error(comparisonAt, "bool " + Quoted(name) + " compares with \"is\"");
                return false;
            }
            // Stays true when "is" is absent, so a bare {"param": name} means If, just as {"is":
            // true} does, while {"is": false} gives IfNot.
            bool is = true;
            if (!Read(condition, at, "is", is)) {
                return false;
            }
            out.mode = is ? AnimConditionMode::If : AnimConditionMode::IfNot;
            return true;
        }
        case AnimParameterType::Float:
            if (given != "greater" && given != "less") {
                Error(comparisonAt, "float " + Quoted(name) + " needs \"greater\" or \"less\"");
                return false;
            }
            out.mode = given == "greater" ? AnimConditionMode::Greater : AnimConditionMode::Less;
            // The key is known to be present here, so this fails only on a bad value. Floats have
            // no equality test; ints, below, do and keep their operand in intThreshold.
            return Read(condition, at, given, out.threshold);
        case AnimParameterType::Int:
            if (given.empty() || given == "is") {
                Error(comparisonAt,
                      "int " + Quoted(name) + " needs \"greater\", \"less\", \"equals\" or \"notEquals\"");
                return false;
            }
            out.mode = given == "greater"  ? AnimConditionMode::Greater
                       : given == "less"   ? AnimConditionMode::Less
                       : given == "equals" ? AnimConditionMode::Equals
                                           : AnimConditionMode::NotEquals;
            return Read(condition, at, given, out.intThreshold);
    }
    // Reached only if the type is none of the four handled above.
    return false;
}

// Adds one line in the form the callers of Load expect. The whole document has an empty pointer,
// which is written as "/", as in "anim/soldier.json: /: expected an object".
void AnimatorControllerReader::Error(const std::string& jsonPath, const std::string& what) {
    errors_.push_back(file_ + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what);
}

// Gives -1 for every path and, unlike LoadTemplate, adds no error line itself.
int AnimatorControllerReader::ResolveLocal(const std::string& fromJsonPath, std::string_view relativePath) {
    return -1;
}

// Returns an empty reference and logs an error, so a behaviour field that asks for a template
// makes the whole controller fail to load.
TemplateRef AnimatorControllerReader::LoadTemplate(std::string_view path, const std::string& jsonPath) {
    Error(jsonPath, "state behaviours cannot name templates");
    return {};
}

// False only when j is not an object. Each key outside the list gets its own error line but leaves
// the result true, so callers carry on and find further problems.
bool AnimatorControllerReader::ExpectObject(const Json& j, const std::string& at,
                                            std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) {
        Error(at, "expected an object, got " + schema_detail::TypeName(j));
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view k : keys) {
            known = known || it.key() == k;
        }
        if (!known) {
            Error(Ptr(at, it.key()), "unknown field " + Quoted(it.key()));
        }
    }
    return true;
}

// Null means absent or not an array. Only an absent optional list goes unreported, so callers can
// simply skip the null case. The result points into the document and lives no longer than it does.
const Json* AnimatorControllerReader::Array(const Json& obj, const std::string& at, std::string_view key,
                                            bool required) {
    if (!obj.contains(key)) {
        if (required) {
            Error(Ptr(at, key), "is required");
        }
        return nullptr;
    }
    // Indexing a const Json cannot add a missing member, so the contains test has to come first.
    const Json& j = obj[std::string(key)];
    if (!j.is_array()) {
        Error(Ptr(at, key), "expected an array, got " + schema_detail::TypeName(j));
        return nullptr;
    }
    return &j;
}

// False for an empty name as well as a missing or mistyped one; callers then leave the hash unset.
bool AnimatorControllerReader::Name(const Json& obj, const std::string& at, std::string& out) {
    if (!Read(obj, at, "name", out, true)) {
        return false;
    }
    if (out.empty()) {
        Error(at + "/name", "must not be empty");
        return false;
    }
    return true;
}

// Reads one member into out, which changes only on full success. An absent optional member counts
// as success and keeps the default already in out; an absent required one is reported and gives
// false. The definition sits in this source file, so other files cannot instantiate it for further
// types.
template <class V>
bool AnimatorControllerReader::Read(const Json& obj, const std::string& at, std::string_view key, V& out,
                                    bool required, FieldConstraints limits) {
    const std::string path = Ptr(at, key);
    if (!obj.contains(key)) {
        if (required) {
            Error(path, "is required");
        }
        return !required;
    }
    V value{};
    // Decodes into a temporary and checks the limits only if that worked. A "speed" of -1 decodes
    // but fails kNonNegative, so out.speed keeps its earlier value.
    if (!FieldCodec<V>::Read(obj[std::string(key)], *this, path, value) ||
        !schema_detail::Check(value, limits, *this, path)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace th
