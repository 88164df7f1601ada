/*
 * Runs a crowd of 100 capsules that all walk to the middle of a platform, and checks that the
 * physics holds them up and gives the same result twice. BuildCrowd makes the platform and the
 * soldiers, each with a Walker that sets its body's velocity in every fixed step. RunSteps then
 * advances the scene by a number of physics steps, not frames.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "PhysicsFixture.h"
#include "engine/core/MathUtil.h"

namespace th::test {
namespace {

// Steers its body toward `target` in the ground plane every fixed step, keeping the fall speed.
class Walker : public Component {
public:
    // BuildCrowd leaves this at the origin, so the soldiers all press toward the same point.
    glm::vec3 target{0.0f};
    float speed = 3.0f;

    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        glm::vec3 to = target - GetTransform().Position();
        to.y = 0.0f;
        const float distance = glm::length(to);
        // Full speed from 1 m outward, then slower in proportion: at 0.5 m the speed is 3 * 0.5 =
        // 1.5 m/s. This avoids overshooting and jitter at the target, and the threshold avoids
        // dividing by a length near zero.
        const glm::vec3 walk =
            distance > 1e-3f ? to / distance * speed * std::min(1.0f, distance) : glm::vec3(0.0f);
        rb->SetVelocity(glm::vec3(walk.x, rb->Velocity().y, walk.z));
    }
};

constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.8f;

// A 20 x 1 x 20 m platform whose top is y = 0, and `count` soldiers on a grid over it.
std::vector<Node*> BuildCrowd(Scene& scene, int count) {
    Node* platform = scene.CreateNode("Platform");
    platform->GetTransform().SetLocalPosition(glm::vec3(0, -0.5f, 0));
    platform->AddComponent<BoxCollider>()->SetSize(glm::vec3(20, 1, 20));
    std::vector<Node*> soldiers;
    // Smallest square grid that holds `count`: 100 gives 10 per side, 101 would give 11.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        Node* s = scene.CreateNode("Soldier " + std::to_string(i));
        // Centres the grid on the origin at 1.2 m spacing. With 10 per side, column 0 lands at (0
        // - 4.5) * 1.2 = -5.4 and column 9 at +5.4.
        const float x = (static_cast<float>(i % side) - 0.5f * (side - 1)) * 1.2f;
        const float z = (static_cast<float>(i / side) - 0.5f * (side - 1)) * 1.2f;
        // Half the height puts the feet at y = 0; the extra centimetre starts them just clear of
        // the platform.
        s->GetTransform().SetLocalPosition(glm::vec3(x, 0.5f * kHeight + 0.01f, z));
        auto* capsule = s->AddComponent<CapsuleCollider>();
        capsule->SetRadius(kRadius);
        capsule->SetHeight(kHeight);
        // Keeps the capsules upright, which the foot height check in the first test relies on.
        s->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
        s->AddComponent<Walker>();
        soldiers.push_back(s);
    }
    return soldiers;
}

void RunSteps(Scene& scene, int steps) {
    PhysicsWorld& world = scene.Service<PhysicsWorld>();
    // Counts on from the steps already run, since a frame need not contain a physics step.
    const uint64_t target = world.Stats().steps + static_cast<uint64_t>(steps);
    while (world.Stats().steps < target) {
        scene.RunFrames(1);
    }
}

TEST(CrowdTest, ACrowdPushedTogetherPacksOnThePlatformWithoutFallingThrough) {
    Scene scene;
    const std::vector<Node*> soldiers = BuildCrowd(scene, 100);
    RunSteps(scene, 200);

    float farthest = 0.0f;
    for (Node* s : soldiers) {
        const glm::vec3 p = s->GetTransform().Position();
        ASSERT_TRUE(IsFinite(p)) << s->Name();
        EXPECT_GE(p.y - 0.5f * kHeight, -0.05f) << s->Name() << " sank into the platform";
        farthest = std::max(farthest, glm::length(glm::vec2(p.x, p.z)));
    }
    // They start on a 12 m square (corners 7.6 m out); packed tight, 100 capsules of radius 0.3 fill a
    // disc of about 3.2 m.
    EXPECT_LT(farthest, 4.5f);
}

TEST(CrowdTest, TheSameCrowdRunTwiceEndsBitIdentical) {
    auto run = [] {
        auto scene = std::make_unique<Scene>();
        const std::vector<Node*> soldiers = BuildCrowd(*scene, 100);
        RunSteps(*scene, 200);
        std::vector<float> state;
        for (Node* s : soldiers) {
            const glm::vec3 p = s->GetTransform().Position();
            const glm::vec3 v = s->GetComponent<Rigidbody>()->Velocity();
            // Six floats per soldier, 600 in all. Comparing them with memcmp allows no rounding
            // difference; even 0 and -0 would count as unequal.
            state.insert(state.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
        }
        return state;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace th::test
