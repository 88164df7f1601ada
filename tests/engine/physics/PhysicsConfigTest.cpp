/*
 * Checks loading of the layer names and ignored layer pairs from JSON, and their effect on falling
 * bodies. Write puts each text into a new file whose path goes to LoadPhysicsConfig. The loaded
 * result is read back through static functions of Layers and PhysicsConfig, so it is shared by the
 * whole process; the PhysicsTest base resets both before and after each test.
 */
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "PhysicsFixture.h"
#include "support/TempDir.h"

namespace th::test {
namespace {

class PhysicsConfigTest : public PhysicsTest {
protected:
    // The counter gives each call its own file, physics-0.json, then physics-1.json, so one test
    // can load several. The path is returned because error messages begin with it.
    std::string Write(const std::string& text) {
        const std::string path = (temp / ("physics-" + std::to_string(written++) + ".json")).string();
        std::ofstream(path) << text;
        return path;
    }
    TempDir temp;
    int written = 0;
};

TEST_F(PhysicsConfigTest, LoadsLayerNamesByPositionAndTheIgnoredPairs) {
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadPhysicsConfig(
        Write(
            R"({"layers": ["Default", "People", "", "Water"], "ignore": [["People", "Water"], ["Water", "Water"]]})"),
        errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Layers::IndexOf("People"), 1);
    EXPECT_EQ(Layers::IndexOf("Water"), 3);
    // An empty string holds its place in the list, so "Water" keeps index 3 while layer 2 has no
    // name.
    EXPECT_EQ(Layers::NameOf(2), "");
    EXPECT_FALSE(PhysicsConfig::Collides(1, 3));
    // The pair was listed once, as People then Water, yet it has to apply in both orders.
    EXPECT_FALSE(PhysicsConfig::Collides(3, 1));
    EXPECT_FALSE(PhysicsConfig::Collides(3, 3));
    EXPECT_TRUE(PhysicsConfig::Collides(1, 1)) << "soldiers push each other unless a designer says otherwise";
    EXPECT_TRUE(PhysicsConfig::Collides(0, 3));
}

TEST_F(PhysicsConfigTest, TheShippedSettingsLoad) {
    std::vector<std::string> errors;
    // The folder comes from a macro that the build has to define.
    EXPECT_TRUE(LoadPhysicsConfig(std::string(TH_PHYSICS_ASSETS_DIR) + "/physics.json", errors))
        << (errors.empty() ? "" : errors.front());
    EXPECT_GE(Layers::IndexOf("People"), 0);
    EXPECT_TRUE(PhysicsConfig::Collides(Layers::IndexOf("People"), Layers::IndexOf("People")));
}

TEST_F(PhysicsConfigTest, ABodyOnAnIgnoredLayerFallsThroughTheFloor) {
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadPhysicsConfig(Write(R"({"layers": ["Default", "People", "Water"],
                                            "ignore": [["People", "Water"]]})"),
                                  errors));
    // The ball starts on `layer` and moves to `laterLayer` after `switchFrames` frames.
    auto drop = [&](int layer, int laterLayer = -1, int switchFrames = 0) {
        Scene s;
        Node* floor = s.CreateNode("Floor");
        floor->SetLayer(2);
        floor->GetTransform().SetLocalPosition(glm::vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->SetSize(glm::vec3(10, 1, 10));
        Node* ball = s.CreateNode("Ball");
        ball->SetLayer(layer);
        ball->GetTransform().SetLocalPosition(glm::vec3(0, 1, 0));
        ball->AddComponent<SphereCollider>();
        ball->AddComponent<Rigidbody>();
        s.RunFrames(switchFrames);
        if (laterLayer >= 0) {
            ball->SetLayer(laterLayer);
        }
        s.RunFrames(90);
        return ball->GetTransform().Position().y;
    };
    // Layer 0 still collides with the floor, so the ball comes to rest with its centre one radius,
    // 0.5 m, above it.
    EXPECT_NEAR(drop(0), 0.5f, 0.02f);
    EXPECT_LT(drop(1), -5.0f);
    // 60 frames give the ball time to settle on the floor first, so the change has to release a
    // body that is already resting there.
    EXPECT_LT(drop(0, 1, 60), -5.0f) << "a layer changed at run time takes effect at the next step";
}

struct BadConfig {
    const char* name;
    const char* text;
    const char* error;  // expected after "file: "
};

class PhysicsConfigErrorTest : public PhysicsConfigTest, public ::testing::WithParamInterface<BadConfig> {};

// Loads a valid file first, so that there are settings to lose. "Keep" at index 1 and its ignored
// pair must both survive the failed load.
TEST_P(PhysicsConfigErrorTest, NamesThePathAndChangesNothing) {
    std::vector<std::string> errors;
    ASSERT_TRUE(
        LoadPhysicsConfig(Write(R"({"layers": ["Default", "Keep"], "ignore": [["Keep", "Keep"]]})"), errors));
    const std::string path = Write(GetParam().text);
    EXPECT_FALSE(LoadPhysicsConfig(path, errors));
    // The same list was passed to both loads, so this also shows that the successful one added
    // nothing.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], path + ": " + GetParam().error);
    EXPECT_EQ(Layers::IndexOf("Keep"), 1);
    EXPECT_FALSE(PhysicsConfig::Collides(1, 1));
}

// The error has to match in full, unlike a search for a fragment. Its path points at the exact
// entry: /ignore/0/1 is the second name of the first pair. Case names become test names unchanged,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PhysicsConfigErrorTest,
    ::testing::Values(
        BadConfig{"NotJson", "{", "/: not valid JSON"},
        BadConfig{"UnknownKey", R"({"layer": []})",
                  "/layer: unknown key (expected \"layers\" or \"ignore\")"},
        BadConfig{"FirstNotDefault", R"({"layers": ["People"]})", "/layers/0: layer 0 must be \"Default\""},
        BadConfig{"Duplicate", R"({"layers": ["Default", "A", "A"]})",
                  "/layers/2: layer name \"A\" is used twice"},
        BadConfig{"NotAName", R"({"layers": ["Default", 3]})", "/layers/1: expected a layer name (string)"},
        BadConfig{"UnknownInIgnore", R"({"layers": ["Default", "A"], "ignore": [["A", "B"]]})",
                  "/ignore/0/1: no layer named \"B\" in /layers"},
        BadConfig{"IgnoreNotPair", R"({"ignore": [["Default"]]})",
                  "/ignore/0: expected a pair of layer names"}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
