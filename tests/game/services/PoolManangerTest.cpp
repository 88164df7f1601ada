/*
 * Checks a pool that builds inactive copies of templates under its own node and hands them out by
 * tag. Each tag has a queue that turns as it is searched: an inspected object goes to the back,
 * and the first inactive one is switched on, placed and returned. The fixture writes two small
 * templates to a temporary folder, loads them through a library and builds pools in a live scene.
 * The tests then read queue order, active flags and log entries, since being inactive is what
 * makes an object free.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "game/GameComponents.h"
#include "game/services/PoolMananger.h"
#include "support/TempDir.h"

namespace game {
namespace {

/// Records where its node stood in the world each time it was switched on.
class EnableProbe : public th::Component {
public:
    std::vector<glm::vec3> enabledAt;
    // The position is read during activation, so it shows where the object stood before the pool
    // placed it.
    void OnEnable() override { enabledAt.push_back(GetTransform().Position()); }
};

class PoolManangerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents(registry);
        // The template text names this type, so it must be registered before the template is
        // loaded.
        registry.Register<EnableProbe>("EnableProbe");
        // Opening a file for writing does not create its folder, so the folder has to exist first.
        std::filesystem::create_directories(dir / "templates");
        Write("templates/fx.json",
              R"({"name": "Fx", "position": [1, 2, 3], "components": [{"type": "EnableProbe"}]})");
        Write("templates/up.json", R"({"name": "Up"})");
        library = std::make_unique<th::TemplateLibrary>(dir.string(), registry);
        scene.MakeActive();
    }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the library reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    th::TemplateRef Template(const std::string& rel) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->Load(rel, errors);
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        return t;
    }

    /// A pool built from `pools` the way the scene builds one: fields set before the component wakes.
    PoolMananger* MakePool(std::vector<PoolMananger::Pool> pools, const glm::vec3& at = glm::vec3(0.0f)) {
        th::Node* node = scene.CreateNode("Pool");
        node->GetTransform().SetPosition(at);
        // On an active node the component could wake as soon as it is added, with `pools` still
        // empty.
        node->SetActive(false);
        auto* pool = node->AddComponent<PoolMananger>();
        pool->pools = std::move(pools);
        // Waking builds the objects at once, so callers can spawn without running a frame first.
        node->SetActive(true);
        return pool;
    }

    PoolMananger* MakeFxPool(int32_t size) {
        return MakePool({{"dieEffect", Template("templates/fx.json"), size}});
    }

    // Lists a tag's queue from front to back without turning it, so a test can look at the order
    // between spawns. The tag must exist, since `at` throws for an unknown one.
    static std::vector<th::Node*> Order(const PoolMananger& pool, const std::string& tag) {
        std::vector<th::Node*> out;
        const PoolQueue& queue = pool.poolDictionary.at(tag);
        for (size_t i = 0; i < queue.Count(); ++i) {
            out.push_back(queue.At(i));
        }
        return out;
    }

    // Spawns at the origin with the identity rotation, for tests that care only about which object
    // comes out.
    static th::Node* Spawn(PoolMananger& pool, std::string_view tag = "dieEffect") {
        return pool.SpawnFromPool(tag, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    }

    th::ComponentRegistry registry;
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<th::TemplateLibrary> library;
    th::Scene scene;
    th::MemoryLogSink sink;
};

TEST_F(PoolManangerTest, SceneFileBuildsEveryTagUnderThePoolNode) {
    std::vector<std::string> errors;
    th::TemplateRef sceneFile = library->LoadText("scene.json", R"({"nodes": [
        {"name": "Pool", "components": [{"type": "PoolMananger", "pools": [
            {"tag": "dieEffect", "prefab": "template:templates/fx.json", "size": 3},
            {"tag": "upEffect", "prefab": "template:templates/up.json", "size": 1}]}]}]})",
                                                  true, errors);
    ASSERT_TRUE(sceneFile) << (errors.empty() ? "" : errors.front());
    sceneFile.Get()->InstantiateRoots(scene);

    th::Node* root = scene.FindPath("/Pool");
    ASSERT_NE(root, nullptr);
    auto* pool = root->GetComponent<PoolMananger>();
    EXPECT_EQ(PoolMananger::instance.Get(), pool);
    EXPECT_EQ(pool->parent.Get(), root);
    // Three copies for the first tag and one for the second, in the order the tags are listed.
    ASSERT_EQ(root->ChildCount(), 4);
    const char* names[] = {"Fx", "Fx", "Fx", "Up"};
    for (int i = 0; i < 4; ++i) {
        th::Node* child = root->GetChild(i);
        EXPECT_EQ(child->Name(), names[i]);
        EXPECT_FALSE(child->ActiveSelf()) << "pooled objects start free";
    }
    EXPECT_EQ(Order(*pool, "dieEffect"),
              (std::vector<th::Node*>{root->GetChild(0), root->GetChild(1), root->GetChild(2)}));
    EXPECT_EQ(Order(*pool, "upEffect"), std::vector<th::Node*>{root->GetChild(3)});
    EXPECT_EQ(root->GetChild(0)->GetTransform().LocalPosition(), glm::vec3(1, 2, 3))
        << "copies keep the template's local placement";
}

TEST_F(PoolManangerTest, NegativeSizeIsRefusedAtLoad) {
    std::vector<std::string> errors;
    th::TemplateRef t =
        library->LoadText("pool.json", R"({"name": "Pool", "components": [{"type": "PoolMananger",
        "pools": [{"tag": "dieEffect", "prefab": "template:templates/fx.json", "size": -1}]}]})",
                          false, errors);
    EXPECT_FALSE(t);
    ASSERT_FALSE(errors.empty());
    // The error names the exact field by its path, with list positions counted from 0.
    EXPECT_NE(errors.front().find("/components/0/pools/0/size"), std::string::npos) << errors.front();
}

TEST_F(PoolManangerTest, SpawnsHandOutObjectsInCreationOrderUntilNoneIsFree) {
    PoolMananger* pool = MakeFxPool(3);
    const std::vector<th::Node*> created = Order(*pool, "dieEffect");

    std::vector<th::Node*> spawned;
    for (int i = 0; i < 3; ++i) {
        spawned.push_back(Spawn(*pool));
    }
    EXPECT_EQ(spawned, created);
    sink.Clear();
    EXPECT_EQ(Spawn(*pool), nullptr);
    EXPECT_TRUE(sink.Entries().empty()) << "an exhausted pool is silent";
    // The search moves each of the three active objects to the back once, which restores the
    // starting order.
    EXPECT_EQ(Order(*pool, "dieEffect"), created) << "a fruitless search makes one full turn";

    // Switching an object off directly is enough to free it; the pool need not be told.
    created[1]->SetActive(false);
    EXPECT_EQ(Spawn(*pool), created[1]);
}

TEST_F(PoolManangerTest, ActiveObjectsInspectedMoveToTheEndBeforeTheOneReturned) {
    PoolMananger* pool = MakeFxPool(4);
    const std::vector<th::Node*> c = Order(*pool, "dieEffect");
    c[0]->SetActive(true);
    c[2]->SetActive(true);

    EXPECT_EQ(Spawn(*pool), c[1]);
    // The queue began as c0, c1, c2, c3 with c0 and c2 active. c0 is inspected and goes to the
    // back, then c1 is free, goes to the back and is returned, which leaves c2, c3, c0, c1.
    EXPECT_EQ(Order(*pool, "dieEffect"), (std::vector<th::Node*>{c[2], c[3], c[0], c[1]}));
    EXPECT_EQ(Spawn(*pool), c[3]);
    // Now c2 is active and moves back, then c3 is handed out and follows it, which gives c0, c1,
    // c2, c3.
    EXPECT_EQ(Order(*pool, "dieEffect"), (std::vector<th::Node*>{c[0], c[1], c[2], c[3]}));
}

TEST_F(PoolManangerTest, SpawnedObjectIsSwitchedOnWhereItStoodThenMoved) {
    PoolMananger* pool = MakePool({{"dieEffect", Template("templates/fx.json"), 1}}, glm::vec3(10, 0, 0));
    const glm::vec3 target(5, 6, 7);
    const glm::quat turn = th::QuatFromEuler(glm::vec3(0, 90, 0));

    th::Node* fx = pool->SpawnFromPool("dieEffect", target, turn);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->ActiveSelf());
    const glm::vec3 at = fx->GetTransform().Position();
    // The target is a world position. With the pool at (10, 0, 0), the object's local position
    // becomes (-5, 6, 7).
    EXPECT_NEAR(glm::distance(at, target), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same turn, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(fx->GetTransform().Rotation(), turn)), 1.0f, 1e-5f);

    const auto& enabledAt = fx->GetComponent<EnableProbe>()->enabledAt;
    ASSERT_FALSE(enabledAt.empty());
    // The pool stands at (10, 0, 0) and the template at a local (1, 2, 3), so the copy is at (11,
    // 2, 3) until it is placed.
    EXPECT_NEAR(glm::distance(enabledAt.back(), glm::vec3(11, 2, 3)), 0.0f, 1e-5f)
        << "its activation logic must run before it is moved";
}

TEST_F(PoolManangerTest, UnknownTagWarnsAndChangesNothing) {
    PoolMananger* pool = MakeFxPool(2);
    const std::vector<th::Node*> c = Order(*pool, "dieEffect");
    c[0]->SetActive(true);

    EXPECT_EQ(Spawn(*pool, "WaterEffect"), nullptr);
    pool->DespawnToPool("WaterEffect");

    // The spawn and the despawn each warn once, and the two texts differ by the space after "tag",
    // so they are counted separately.
    EXPECT_EQ(sink.Count("Pool with tag WaterEffect doesn't exist!"), 1);
    EXPECT_EQ(sink.Count("Pool with tagWaterEffect doesn't exist!"), 1);
    ASSERT_EQ(sink.Entries().size(), 2u);
    EXPECT_EQ(sink.Entries()[0].level, th::LogLevel::Warning);
    EXPECT_EQ(sink.Entries()[1].level, th::LogLevel::Warning);
    // An unknown tag must not turn another tag's queue or switch its objects on or off.
    EXPECT_EQ(Order(*pool, "dieEffect"), c);
    EXPECT_TRUE(c[0]->ActiveSelf());
    EXPECT_FALSE(c[1]->ActiveSelf());
}

TEST_F(PoolManangerTest, DespawnAndRecoverFreeObjectsAndKeepTheRotation) {
    PoolMananger* pool = MakePool(
        {{"dieEffect", Template("templates/fx.json"), 3}, {"upEffect", Template("templates/up.json"), 2}});
    const std::vector<th::Node*> die = Order(*pool, "dieEffect");
    const std::vector<th::Node*> up = Order(*pool, "upEffect");

    // With nothing handed out yet, recovering must leave both queues as they were built.
    pool->RecoverAll();
    EXPECT_EQ(Order(*pool, "dieEffect"), die);
    EXPECT_EQ(Order(*pool, "upEffect"), up);

    EXPECT_EQ(Spawn(*pool), die[0]);
    EXPECT_EQ(Spawn(*pool), die[1]);
    EXPECT_EQ(Spawn(*pool, "upEffect"), up[0]);
    pool->DespawnToPool("dieEffect");
    EXPECT_FALSE(die[0]->ActiveSelf() || die[1]->ActiveSelf());
    EXPECT_TRUE(up[0]->ActiveSelf()) << "despawning one tag leaves the others";
    // The two spawns had already turned the queue to 2, 0, 1. Despawning switches objects off but
    // does not put them back in creation order.
    EXPECT_EQ(Order(*pool, "dieEffect"), (std::vector<th::Node*>{die[2], die[0], die[1]}));

    EXPECT_EQ(Spawn(*pool), die[2]);
    pool->RecoverAll();
    for (th::Node* n : die) {
        EXPECT_FALSE(n->ActiveSelf());
    }
    EXPECT_FALSE(up[0]->ActiveSelf());
    // Spawning object 2 turned the queue to 0, 1, 2 and recovering kept that order, so object 0 is
    // next.
    EXPECT_EQ(Spawn(*pool), die[0]) << "the next spawn continues the rotation where it was";
    // Object 0 of this tag went to the back when it was spawned, so object 1 comes first although
    // both are free.
    EXPECT_EQ(Spawn(*pool, "upEffect"), up[1]);
}

TEST_F(PoolManangerTest, OddDefinitionsAndLostObjectsNeverBreakTheCaller) {
    // Four odd cases in one pool: a size of 0, a tag with two definitions and a tag with no
    // template. The repeated tag asks for another template and 5 copies, so using it would show in
    // the child count.
    PoolMananger* pool = MakePool({{"none", Template("templates/fx.json"), 0},
                                   {"dieEffect", Template("templates/fx.json"), 2},
                                   {"dieEffect", Template("templates/up.json"), 5},
                                   {"upEffect", th::TemplateRef(), 3}});
    EXPECT_TRUE(sink.HasPart("dieEffect is defined twice"));
    EXPECT_EQ(pool->GetNode().ChildCount(), 2) << "only the first definition of a tag builds objects";
    sink.Clear();

    EXPECT_EQ(Spawn(*pool, "none"), nullptr);
    EXPECT_EQ(Spawn(*pool, "upEffect"), nullptr);
    EXPECT_TRUE(sink.Entries().empty()) << "defined tags without objects are exhausted, not unknown";

    // An object destroyed behind the pool's back is never handed out again.
    const std::vector<th::Node*> c = Order(*pool, "dieEffect");
    scene.Destroy(c[0]);
    // No frame has run since the destroy call, so the pool must pass over the object from the
    // moment it is marked for destruction.
    EXPECT_EQ(Spawn(*pool), c[1]);
    scene.RunFrames(1);
    c[1]->SetActive(false);
    EXPECT_EQ(Spawn(*pool), c[1]);
    // The only live object is active again and the destroyed one does not count, so the search
    // ends empty.
    EXPECT_EQ(Spawn(*pool), nullptr);
    // Both calls walk a queue that has lost an object and must still reach the live one.
    pool->RecoverAll();
    pool->DespawnToPool("dieEffect");
    EXPECT_FALSE(c[1]->ActiveSelf());
}

TEST_F(PoolManangerTest, FirstLivePoolIsTheInstance) {
    PoolMananger* first = MakeFxPool(1);
    PoolMananger* second = MakeFxPool(2);
    EXPECT_EQ(PoolMananger::instance.Get(), first);
    EXPECT_EQ(second->GetNode().ChildCount(), 2) << "a second pool still builds its own objects";

    scene.Destroy(&first->GetNode());
    scene.RunFrames(1);
    // The second pool is still alive but does not move up; the instance stays empty until another
    // pool wakes.
    EXPECT_FALSE(PoolMananger::instance) << "a destroyed pool reads empty";
    PoolMananger* third = MakeFxPool(1);
    EXPECT_EQ(PoolMananger::instance.Get(), third);
}

TEST_F(PoolManangerTest, DelayedDespawnCountsGameTimeAndDiesWithThePool) {
    struct Case {
        const char* name;
        // Run a quarter second into the delay.
        void (*meanwhile)(th::Scene&, PoolMananger&, th::Node*&);
        bool activeAfter;
    };
    const Case cases[] = {
        {"untouched", [](th::Scene&, PoolMananger&, th::Node*&) {}, false},
        {"handed out again",
         [](th::Scene&, PoolMananger& pool, th::Node*& fx) {
             // The pool holds one object, so the same one comes back. The earlier delay still
             // counts for it and switches it off on time.
             fx->SetActive(false);
             fx = Spawn(pool);
         },
         false},
        {"pool component switched off",
         [](th::Scene&, PoolMananger& pool, th::Node*&) { pool.SetEnabled(false); }, true},
        {"pool component destroyed",
         [](th::Scene& scene, PoolMananger& pool, th::Node*&) { scene.Destroy(&pool); }, true},
        {"object destroyed",
         [](th::Scene& scene, PoolMananger&, th::Node*& fx) {
             scene.Destroy(fx);
             // The caller's pointer is cleared through the reference, so the checks after this
             // skip the destroyed object.
             fx = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoolMananger* pool = MakeFxPool(1);
        // The node is kept separately because one case destroys the pool component, after which
        // `pool` can no longer be used to reach it.
        th::Node* poolNode = &pool->GetNode();
        th::Node* fx = Spawn(*pool);
        ASSERT_NE(fx, nullptr);
        pool->DelayDespawn(fx, 0.5f);
        // At 60 frames a second, 15 frames are 0.25 s. The next 12 bring the total to 0.45 s, just
        // inside the 0.5 s delay, and the last 6 bring it to 0.55 s, just past it.
        scene.RunFrames(15);
        c.meanwhile(scene, *pool, fx);
        if (fx) {
            ASSERT_TRUE(fx->ActiveSelf());
        }
        scene.RunFrames(12);
        if (fx) {
            EXPECT_TRUE(fx->ActiveSelf()) << "still inside the delay";
        }
        scene.RunFrames(6);
        if (fx) {
            EXPECT_EQ(fx->ActiveSelf(), c.activeAfter);
        }
        // Removes this case's pool together with its objects, and the frame completes the removal
        // before the next case builds its own.
        scene.Destroy(poolNode);
        scene.RunFrames(1);
    }
}

TEST_F(PoolManangerTest, DelayedDespawnHoldsWhileTimeStands) {
    PoolMananger* pool = MakeFxPool(1);
    th::Node* fx = Spawn(*pool);
    pool->DelayDespawn(fx, 0.5f);
    scene.GetTime().SetTimeScale(0.0);
    // These frames would cover the delay four times over at normal speed, but at time scale 0 they
    // add no game time.
    scene.RunFrames(120);
    EXPECT_TRUE(fx->ActiveSelf());
    scene.GetTime().SetTimeScale(1.0);
    // The whole delay is still to run: 27 frames reach 0.45 s and 6 more reach 0.55 s.
    scene.RunFrames(27);
    EXPECT_TRUE(fx->ActiveSelf());
    scene.RunFrames(6);
    EXPECT_FALSE(fx->ActiveSelf());
}

}  // namespace
}  // namespace game
