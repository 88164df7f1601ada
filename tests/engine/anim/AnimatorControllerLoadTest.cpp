/*
 * Feeds controller JSON to AnimatorController and checks what comes back: either a controller
 * whose layers, states, transitions and parameters match the text, or null plus messages that give
 * the file, the path inside the JSON and the problem. The bad cases are mostly built by splicing
 * one faulty fragment into the valid text made by With, so the expected paths depend on the order
 * of its entries. Later tests go through real files and AnimatorControllerCache, which is reached
 * by static calls and therefore holds its entries beyond one test until Clear is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/AnimBehaviourRegistry.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorControllerCache.h"
#include "engine/core/Schema.h"
#include "support/TempDir.h"

namespace th {
namespace {

// A minimal behaviour for the cases to attach to a state. It has one constrained field, which is
// enough to provoke both an unknown field error and an out of range error from inside a behaviour.
class FitSpeed : public StateMachineBehaviour {
public:
    // The default meets the Positive rule. The case that misspells this field as "durat" leaves it
    // out altogether and still expects a single error, so an absent duration must not be reported
    // as well.
    double duration = 1.0;
    // Positive excludes zero itself: a duration of 0 has to produce "must be greater than 0, got
    // 0".
    static void Describe(Schema<FitSpeed>& s) { s.Field("duration", &FitSpeed::duration).Positive(); }
};

/// A valid controller; a case appends states, parameters or layer keys to make it invalid.
std::string With(const std::string& statesExtra, const std::string& paramsExtra = "",
                 const std::string& layerExtra = "") {
    // Each extra is pasted in behind an existing entry, so a non-empty one must start with a
    // comma. The base has states Idle (0) and Hop (1) and parameters Moving (0), Jump (1) and
    // Speed (2), so the first appended state is /layers/0/states/2 and the first appended
    // parameter is /parameters/3. Adding or reordering base entries shifts the paths in the
    // expected messages.
    return R"({"parameters": [{"name": "Moving", "type": "bool"}, {"name": "Jump", "type": "trigger"},
                              {"name": "Speed", "type": "float", "default": 0.5})" +
           paramsExtra + R"(],
      "layers": [{"name": "Base", "defaultState": "Idle")" +
           layerExtra + R"(, "states": [
        {"name": "Idle", "clip": "idle", "loop": true},
        {"name": "Hop", "clip": "hop"})" +
           statesExtra + R"(]}]})";
}

struct BadCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::string json;
    // The whole message, compared exactly: file name, path in the JSON, then the problem.
    std::string error;
    // GoogleTest finds this friend by argument-dependent lookup and prints the short name instead
    // of dumping the bytes of the struct.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class ControllerLoadErrors : public ::testing::TestWithParam<BadCase> {
protected:
    // Runs before each case, so the registry must accept the same name again when the cases share
    // a process. Without the registration, the FitSpeed cases would fail on the type and never
    // reach their field checks.
    void SetUp() override { AnimBehaviourRegistry::Register<FitSpeed>("FitSpeed"); }
};

// The comparison covers the full list, so one mistake must give exactly one message, with no
// follow-up errors caused by the first. The path anim/bad.json is just handed over beside the
// text; the test writes no such file.
TEST_P(ControllerLoadErrors, NameFilePathAndProblemAndRefuseTheLoad) {
    std::vector<std::string> errors;
    auto controller = AnimatorController::FromText(GetParam().json, "anim/bad.json", errors);
    EXPECT_EQ(controller, nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{GetParam().error});
}

// Apart from its one mistake, a case is kept valid so that a single error remains. In
// UnknownTransitionTarget, for example, the transition has hasExitTime set, because without it the
// "needs conditions or an exit time" message would be due too. The cases for a missing default
// state, an empty layer list and a non-object root bring their own JSON, since With can only add
// to a valid file. The lambda at the end turns the name field into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerLoadErrors,
    ::testing::Values(
        BadCase{
            "UnknownTransitionTarget",
            With(R"(, {"name": "Wait", "length": 1, "transitions": [{"to": "Jmp", "hasExitTime": true}]})"),
            "anim/bad.json: /layers/0/states/2/transitions/0/to: unknown state 'Jmp'"},
        BadCase{"UnknownAnyStateTarget",
                With("", "", R"(, "anyStateTransitions": [{"to": "Fly", "hasExitTime": true}])"),
                "anim/bad.json: /layers/0/anyStateTransitions/0/to: unknown state 'Fly'"},
        BadCase{
            "UnknownDefaultState",
            R"({"layers": [{"name": "Base", "defaultState": "Sleep", "states": [{"name": "A", "length": 1}]}]})",
            "anim/bad.json: /layers/0/defaultState: unknown state 'Sleep'"},
        BadCase{
            "UnknownConditionParameter",
            With(
                R"(, {"name": "Wait", "length": 1, "transitions": [{"to": "Idle", "conditions": [{"param": "Jmp"}]}]})"),
            "anim/bad.json: /layers/0/states/2/transitions/0/conditions/0/param: unknown parameter 'Jmp'"},
        BadCase{"DuplicateState", With(R"(, {"name": "Idle", "length": 1})"),
                "anim/bad.json: /layers/0/states/2/name: duplicate name 'Idle' (first at "
                "/layers/0/states/0/name)"},
        BadCase{"DuplicateParameter", With("", R"(, {"name": "Jump", "type": "bool"})"),
                "anim/bad.json: /parameters/3/name: duplicate name 'Jump' (first at /parameters/1/name)"},
        BadCase{"ZeroLength", With(R"(, {"name": "Wait", "length": 0})"),
                "anim/bad.json: /layers/0/states/2/length: must be greater than 0, got 0"},
        BadCase{"NoLengthNoClip", With(R"(, {"name": "Wait"})"),
                "anim/bad.json: /layers/0/states/2/length: is required when the state has no clip"},
        BadCase{"NegativeSpeed", With(R"(, {"name": "Wait", "clip": "idle", "speed": -1})"),
                "anim/bad.json: /layers/0/states/2/speed: must be at least 0, got -1"},
        BadCase{"UnknownClip", With(R"(, {"name": "Wait", "clip": "yawn"})"),
                "anim/bad.json: /layers/0/states/2/clip: unknown clip 'yawn'"},
        BadCase{"UnknownBehaviour",
                With(R"(, {"name": "Wait", "clip": "idle", "behaviours": [{"type": "Fit"}]})"),
                "anim/bad.json: /layers/0/states/2/behaviours/0/type: unknown behaviour 'Fit'"},
        BadCase{
            "UnknownBehaviourField",
            With(R"(, {"name": "Wait", "clip": "idle", "behaviours": [{"type": "FitSpeed", "durat": 1}]})"),
            "anim/bad.json: /layers/0/states/2/behaviours/0/durat: unknown field 'durat'"},
        BadCase{
            "BehaviourFieldOutOfRange",
            With(
                R"(, {"name": "Wait", "clip": "idle", "behaviours": [{"type": "FitSpeed", "duration": 0}]})"),
            "anim/bad.json: /layers/0/states/2/behaviours/0/duration: must be greater than 0, got 0"},
        BadCase{"UnknownStateField", With(R"(, {"name": "Wait", "clip": "idle", "lenght": 2})"),
                "anim/bad.json: /layers/0/states/2/lenght: unknown field 'lenght'"},
        BadCase{"SelfTransitionFlagOutsideAnyState",
                With(R"(, {"name": "Wait", "clip": "idle", "transitions": [
                    {"to": "Idle", "hasExitTime": true, "canTransitionToSelf": true}]})"),
                "anim/bad.json: /layers/0/states/2/transitions/0/canTransitionToSelf: unknown field "
                "'canTransitionToSelf'"},
        BadCase{
            "BoolComparedAsNumber", With(R"(, {"name": "Wait", "clip": "idle", "transitions": [
                    {"to": "Idle", "conditions": [{"param": "Moving", "greater": 1}]}]})"),
            "anim/bad.json: /layers/0/states/2/transitions/0/conditions/0/greater: bool 'Moving' compares "
            "with \"is\""},
        BadCase{
            "FloatWithoutComparison", With(R"(, {"name": "Wait", "clip": "idle", "transitions": [
                    {"to": "Idle", "conditions": [{"param": "Speed"}]}]})"),
            "anim/bad.json: /layers/0/states/2/transitions/0/conditions/0: float 'Speed' needs \"greater\" "
            "or \"less\""},
        BadCase{"TriggerWithDefault", With("", R"(, {"name": "Hit", "type": "trigger", "default": true})"),
                "anim/bad.json: /parameters/3/default: a trigger has no default: it starts unset"},
        BadCase{"UnknownParameterType", With("", R"(, {"name": "Hit", "type": "string"})"),
                "anim/bad.json: /parameters/3/type: unknown parameter type 'string' (bool, trigger, float or "
                "int)"},
        BadCase{"TransitionThatCanNeverWait",
                With(R"(, {"name": "Wait", "clip": "idle", "transitions": [{"to": "Idle"}]})"),
                "anim/bad.json: /layers/0/states/2/transitions/0: needs conditions or an exit time"},
        BadCase{
            "ExitTimeWithoutHasExitTime", With(R"(, {"name": "Wait", "clip": "idle", "transitions": [
                    {"to": "Idle", "exitTime": 0.5, "conditions": [{"param": "Jump"}]}]})"),
            "anim/bad.json: /layers/0/states/2/transitions/0/exitTime: is given but hasExitTime is not true"},
        BadCase{"NoLayers", R"({"parameters": [], "layers": []})",
                "anim/bad.json: /layers: must list at least one layer"},
        BadCase{"NotAnObject", "[1, 2]", "anim/bad.json: /: expected an object, got an array"}),
    [](const auto& info) { return std::string(info.param.name); });

// One appended state carries three faults: a name already taken, a negative length and a
// transition to nowhere. Loading must carry on past the first fault, and the messages must come in
// this order: name, length, transition.
TEST(ControllerLoadTest, ReportsEveryProblemOfAFileAndRefusesItWhole) {
    std::vector<std::string> errors;
    auto controller = AnimatorController::FromText(
        With(R"(, {"name": "Idle", "length": -1, "transitions": [{"to": "Nowhere", "hasExitTime": true}]})"),
        "anim/bad.json", errors);
    EXPECT_EQ(controller, nullptr);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "anim/bad.json: /layers/0/states/2/name: duplicate name 'Idle' (first at "
                          "/layers/0/states/0/name)",
                          "anim/bad.json: /layers/0/states/2/length: must be greater than 0, got -1",
                          "anim/bad.json: /layers/0/states/2/transitions/0/to: unknown state 'Nowhere'",
                      }));
}

// Sets nearly every optional key to something recognisable and follows it into the loaded
// structures. Names turn into indexes in file order: Idle is 0, Hop is 1 and Wait is 2.
TEST(ControllerLoadTest, ReadsWhatTheFileSays) {
    std::vector<std::string> errors;
    auto c = AnimatorController::FromText(
        With(R"(, {"name": "Wait", "clip": "crouch", "length": 0.8, "speed": 2, "transitions": [
                {"to": "Hop", "conditions": [{"param": "Jump"}, {"param": "Moving", "is": false},
                                             {"param": "Speed", "less": 0.25}],
                 "hasExitTime": true, "exitTime": 0.5, "duration": 0.2, "fixedDuration": false}]})",
             "", R"(, "anyStateTransitions": [{"to": "Idle", "conditions": [{"param": "Moving"}],
                     "canTransitionToSelf": true}])"),
        "anim/good.json", errors);
    // Stops here on null, since the lines below dereference the controller. The first error is
    // shown if there is one.
    ASSERT_TRUE(c) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(c->Parameters().size(), 3u);
    EXPECT_EQ(c->Parameters()[2].type, AnimParameterType::Float);
    // Exact comparison is fine because 0.5 has an exact binary form; the same goes for the 0.25
    // threshold below.
    EXPECT_EQ(c->Parameters()[2].defaultFloat, 0.5f);
    const AnimLayer& layer = c->Layers()[0];
    // The default state is stored as an index, so 0 stands for Idle.
    EXPECT_EQ(layer.defaultState, 0);
    EXPECT_DOUBLE_EQ(layer.states[1].length, 0.5);  // from the hop clip
    // Hop has no "loop" key, so looping must be off unless asked for.
    EXPECT_FALSE(layer.states[1].loop);
    const AnimState& wait = layer.states[2];
    // Wait names both a clip and a length, and the written length must be the one kept.
    EXPECT_DOUBLE_EQ(wait.length, 0.8);
    EXPECT_DOUBLE_EQ(wait.speed, 2.0);
    ASSERT_EQ(wait.transitions.size(), 1u);
    const AnimTransition& t = wait.transitions[0];
    // Index of Hop, resolved from the name in "to".
    EXPECT_EQ(t.destination, 1);
    EXPECT_TRUE(t.hasExitTime);
    EXPECT_DOUBLE_EQ(t.exitTime, 0.5);
    EXPECT_DOUBLE_EQ(t.duration, 0.2);
    // With fixedDuration off, the 0.2 above is a fraction of the source state's length rather than
    // seconds.
    EXPECT_FALSE(t.fixedDuration);
    ASSERT_EQ(t.conditions.size(), 3u);
    // A condition with no comparison key means "is set" for a trigger. The bool with "is": false
    // gives IfNot, and "less" gives Less together with its threshold.
    EXPECT_EQ(t.conditions[0].mode, AnimConditionMode::If);
    EXPECT_EQ(t.conditions[1].mode, AnimConditionMode::IfNot);
    EXPECT_EQ(t.conditions[2].mode, AnimConditionMode::Less);
    EXPECT_EQ(t.conditions[2].threshold, 0.25f);
    ASSERT_EQ(layer.anyStateTransitions.size(), 1u);
    // The key is accepted here, on an Any State transition; on a state's own transition it is
    // reported as an unknown field.
    EXPECT_TRUE(layer.anyStateTransitions[0].canTransitionToSelf);
}

TEST(ControllerLoadTest, FilesAndTheCache) {
    test::TempDir dir;
    std::vector<std::string> errors;
    const std::string missing = (dir / "missing.json").string();
    EXPECT_EQ(AnimatorController::Load(missing, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message free to vary.
    EXPECT_EQ(errors[0].rfind(missing + ": /: cannot read the file", 0), 0u) << errors[0];

    errors.clear();
    const std::string broken = (dir / "broken.json").string();
    // The array and object are never closed, so the failure comes from the JSON parser and not
    // from the controller's own checks.
    test::WriteFile(broken, "{\"layers\": [");
    EXPECT_EQ(AnimatorControllerCache::Get(broken, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(broken + ": /: invalid JSON: ", 0), 0u) << errors[0];
    // A failed file is reported once, not once per animator that asks.
    errors.clear();
    EXPECT_EQ(AnimatorControllerCache::Get(broken, errors), nullptr);
    EXPECT_TRUE(errors.empty());

    const std::string good = (dir / "good.json").string();
    test::WriteFile(good, With(""));
    auto first = AnimatorControllerCache::Get(good, errors);
    ASSERT_TRUE(first);
    // Equal handles show that the second request got the same controller and not a second parse of
    // the file.
    EXPECT_EQ(AnimatorControllerCache::Get(good, errors), first);
    EXPECT_TRUE(errors.empty());
    // Drops the entries made for paths in this test's temporary folder, which later tests have no
    // use for.
    AnimatorControllerCache::Clear();
}

TEST(ControllerLoadTest, TheExampleAssetLoads) {
    std::vector<std::string> errors;
    // TH_ANIM_ASSETS_DIR must expand to a string literal, as it is joined to the file name at
    // compile time.
    auto c = AnimatorController::Load(TH_ANIM_ASSETS_DIR "/example_soldier.json", errors);
    EXPECT_TRUE(c);
    // Comparing with an empty list, instead of calling empty(), makes a failure print the
    // messages.
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace th
