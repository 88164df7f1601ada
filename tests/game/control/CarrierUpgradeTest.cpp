/*
 * Checks that CarrierUpgrade::Apply rewrites an old carrier in place and returns a message naming
 * what it changed, or an empty string when there was nothing to do. The first two tests call it
 * directly on JSON documents, comparing the document before and after. The last goes through the
 * component registry and the template library, where the same step runs as a file is loaded and
 * its message reaches the log as a warning.
 */
#include "game/control/CarrierUpgrade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "game/GameComponents.h"
#include "support/TempDir.h"

namespace game {
namespace {

// The carrier as the first inline levels wrote it: a dynamic body that stands among its own soldiers.
const char* kFirstFormCarrier = R"({"name": "Carrier", "tag": "Player", "components": [
    {"type": "Player", "isCanOperated": false},
    {"type": "PeopleTroops"},
    {"type": "Rigidbody", "mass": 20, "drag": 4, "constraints": ["FreezeRotation", "FreezePositionX"]},
    {"type": "SphereCollider", "radius": 0.3, "center": [0, 0.3, 0]}],
  "children": [{"name": "Soldier1", "components": [{"type": "Rigidbody", "mass": 1},
                                                    {"type": "CapsuleCollider", "radius": 0.15}]}]})";

// Copies the component list out of a node, so that a test can compare it whole. The array
// comparison also covers the order of the components and catches leftover or extra ones, while the
// name and children stay out of it.
th::Json Components(const th::Json& node) {
    th::Json types = th::Json::array();
    for (const th::Json& c : node["components"]) {
        types.push_back(c);
    }
    return types;
}

TEST(CarrierUpgradeTest, AFirstFormCarrierGetsWhatTheCarrierTemplateHasAndNothingElseChanges) {
    // "Start" comes first to put the carrier at index 1, which is the index the message's path
    // /children/1 must show.
    th::Json level = {
        {"name", "Level"},
        {"children",
         {{{"name", "Start"}, {"components", th::Json::array()}}, th::Json::parse(kFirstFormCarrier)}}};
    // Apply edits the document it is given, so the soldier is copied out beforehand.
    const th::Json soldierBefore = level["children"][1]["children"][0];
    const std::string said = CarrierUpgrade::Apply(level);
    EXPECT_NE(said.find("'Carrier' (/children/1)"), std::string::npos) << said;

    // The old mass, drag and constraints are gone, not merely joined by the new keys. The collider
    // keeps its radius and center and gains isTrigger, and CarrierGround is appended last.
    const th::Json expected = th::Json::parse(R"([
        {"type": "Player", "isCanOperated": false},
        {"type": "PeopleTroops"},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "SphereCollider", "radius": 0.3, "center": [0, 0.3, 0], "isTrigger": true},
        {"type": "CarrierGround"}])");
    EXPECT_EQ(Components(level["children"][1]), expected);
    // Its soldiers are soldiers of today's form already.
    EXPECT_EQ(level["children"][1]["children"][0], soldierBefore);

    // Once up to date there is nothing more to do.
    const th::Json upgraded = level;
    EXPECT_EQ(CarrierUpgrade::Apply(level), "");
    EXPECT_EQ(level, upgraded);
}

TEST(CarrierUpgradeTest, FirstFormCarriersAreFoundAnywhereAndOtherPlayersAreLeftAlone) {
    // An explicit isKinematic of false counts as dynamic just like a missing key, and a box
    // collider becomes a trigger as the sphere does.
    th::Json first = th::Json::parse(R"({"name": "Deep", "components": [
        {"type": "Player"}, {"type": "Rigidbody", "isKinematic": false}, {"type": "BoxCollider"}]})");
    // The carrier sits two levels down under "nodes" instead of "children", so the search must
    // handle both kinds of root.
    th::Json scene = {{"nodes", {{{"name", "Root"}, {"children", {first}}}}}};
    const std::string said = CarrierUpgrade::Apply(scene);
    EXPECT_NE(said.find("'Deep' (/nodes/0/children/0)"), std::string::npos) << said;
    const th::Json expected = th::Json::parse(R"([
        {"type": "Player"}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "isTrigger": true}, {"type": "CarrierGround"}])");
    EXPECT_EQ(Components(scene["nodes"][0]["children"][0]), expected);

    // A Player without a body or with a kinematic one, nodes without a Player, instances and documents
    // that are not node trees are not of the first form.
    for (const char* text :
         {R"({"name": "Bare", "components": [{"type": "Player"}, {"type": "BoxCollider"}]})",
          R"({"name": "K", "components": [{"type": "Player"}, {"type": "Rigidbody", "isKinematic": true}]})",
          R"({"name": "P", "components": [{"type": "Rigidbody", "mass": 3}]})",
          R"({"name": "T", "template": "templates/carrier.json"})", R"([1, 2])", R"({"nodes": 5})"}) {
        th::Json doc = th::Json::parse(text);
        const th::Json before = doc;
        EXPECT_EQ(CarrierUpgrade::Apply(doc), "") << text;
        EXPECT_EQ(doc, before) << text;
    }
}

TEST(CarrierUpgradeTest, TheLoaderWarnsOnceNamingTheFileAndLoadsIt) {
    th::ComponentRegistry registry;
    th::RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    RegisterGameComponents(registry);  // registering twice keeps one step
    ASSERT_EQ(registry.Upgrades().size(), 1u);

    th::test::TempDir dir;
    th::test::WriteFile(dir / "old.json",
                        std::string(R"({"name": "Level", "children": [)") + kFirstFormCarrier + "]}");
    th::TemplateLibrary library(dir.Path().string(), registry);
    th::MemoryLogSink sink;
    // Only EXPECT checks stand between here and the switch back on. A failing ASSERT would return
    // early and leave stderr off for later tests.
    th::Log::SetStderrEnabled(false);
    std::vector<std::string> errors;
    EXPECT_TRUE(library.Load("old.json", errors)) << (errors.empty() ? "" : errors.front());
    // The second load of the same file must succeed without adding a warning, which the count of 1
    // below checks.
    EXPECT_TRUE(library.Load("old.json", errors));
    th::Log::SetStderrEnabled(true);
    int warnings = 0;
    for (const th::MemoryLogSink::Entry& e : sink.Entries()) {
        if (e.level == th::LogLevel::Warning) {
            ++warnings;
            // Searching backwards from position 0 can match only at the start, so the text must
            // begin with the file name.
            EXPECT_EQ(e.text.rfind("old.json: the carrier 'Carrier'", 0), 0u) << e.text;
        }
    }
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace game
