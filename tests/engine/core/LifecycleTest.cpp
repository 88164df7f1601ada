/*
 * Checks when a Scene calls the hooks of its components, and what its lookups and deferred
 * destruction leave behind. Recorder components append "node.hook" lines through g_calls to a log
 * owned by the fixture, and the tests compare that log with an expected sequence or count entries
 * in it. The table cases act on a fresh scene and push "--" to mark points between steps, so a
 * hook that runs too early or too late lands on the wrong side of a mark. Scenes must end before
 * the fixture's TearDown, because their destruction still calls hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace th {
namespace {

// Points at the running test's log between SetUp and TearDown. Record dereferences it without a
// check, so a Recorder must not run a hook outside that span.
std::vector<std::string>* g_calls = nullptr;

void Record(const Component& c, const char* hook) {
    g_calls->push_back(c.GetNode().Name() + "." + hook);
}

class Recorder : public Component {
public:
    void Awake() override { Record(*this, "Awake"); }
    void OnEnable() override { Record(*this, "OnEnable"); }
    void OnDisable() override { Record(*this, "OnDisable"); }
    void Start() override { Record(*this, "Start"); }
    void Update() override { Record(*this, "Update"); }
    void LateUpdate() override { Record(*this, "LateUpdate"); }
    void OnDestroy() override { Record(*this, "OnDestroy"); }
};

/// Creates a node named `spawnName` with a Recorder during its first Update.
class Spawner : public Component {
public:
    std::string spawnName;
    void Update() override {
        // Without this flag a new node with the same name would be added in every frame, and the
        // later frames of the log would fill with extra hooks.
        if (!done) {
            done = true;
            GetScene().CreateNode(spawnName)->AddComponent<Recorder>();
        }
    }
    bool done = false;
};

// Asks for the destruction of another node in the middle of a frame. The pointer is cleared after
// use because the node is gone by the next Update.
class DestroyOther : public Component {
public:
    Node* victim = nullptr;
    void Update() override {
        if (victim) {
            GetScene().Destroy(victim);
            victim = nullptr;
        }
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // Hands over the log and leaves it empty, so a second call returns just what was recorded in
    // between. Some tests discard the result to drop the calls of their setup.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

struct LifecycleCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; they reach the
    // log through g_calls.
    void (*act)(Scene&);
    Calls expected;
    // Found by GoogleTest when it prints the parameter, which then shows as its name instead of
    // raw bytes.
    friend void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }
};

class LifecycleTable : public LifecycleTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, RecordsHooksInOrder) {
    const LifecycleCase& c = GetParam();
    {
        // The inner block ends the scene before the log is compared, so the OnDisable and
        // OnDestroy calls of its destruction are part of what is expected.
        Scene scene;
        c.act(scene);
    }
    EXPECT_EQ(Take(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleTable,
    ::testing::Values(
        LifecycleCase{"active node: Awake and OnEnable at once, Start before the first Update",
                      [](Scene& s) {
                          s.CreateNode("a")->AddComponent<Recorder>();
                          g_calls->push_back("--");
                          s.RunFrames(1);
                      },
                      {"a.Awake", "a.OnEnable", "--", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                       "a.OnDestroy"}},
        LifecycleCase{"inactive node: nothing until switched on",
                      [](Scene& s) {
                          Node* n = s.CreateNode("a");
                          // The node is switched off before the component is added; otherwise
                          // Awake and OnEnable would run at once, ahead of the mark.
                          n->SetActive(false);
                          n->AddComponent<Recorder>();
                          s.RunFrames(1);
                          g_calls->push_back("--");
                          n->SetActive(true);
                          s.RunFrames(1);
                          // Switching off and on again repeats OnDisable and OnEnable but not
                          // Awake. No frame follows, and the last two entries come from the end of
                          // the scene.
                          n->SetActive(false);
                          n->SetActive(true);
                      },
                      {"--", "a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                       "a.OnEnable", "a.OnDisable", "a.OnDestroy"}},
        LifecycleCase{"child of an inactive parent wakes with the parent, parent first",
                      [](Scene& s) {
                          Node* p = s.CreateNode("p");
                          p->SetActive(false);
                          Node* c = s.CreateNode("c", p);
                          // The child's component is created before the parent's, so that creation
                          // order and tree order differ. Waking, and Start after it, go parent
                          // first; Update and LateUpdate go child first.
                          c->AddComponent<Recorder>();
                          p->AddComponent<Recorder>();
                          p->SetActive(true);
                          // Destruction waits for the end of the next frame, which still runs
                          // Start, Update and LateUpdate. Then OnDisable goes parent first and
                          // OnDestroy child first. The closing mark shows that nothing is left for
                          // the scene's own end.
                          s.Destroy(p);
                          s.RunFrames(1);
                          g_calls->push_back("--");
                      },
                      // Update and LateUpdate follow component creation order; c's came first.
                      {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.Start", "c.Start", "c.Update",
                       "p.Update", "c.LateUpdate", "p.LateUpdate", "p.OnDisable", "c.OnDisable",
                       "c.OnDestroy", "p.OnDestroy", "--"}},
        LifecycleCase{"a disabled component is not updated and starts when enabled",
                      [](Scene& s) {
                          Recorder* r = s.CreateNode("a")->AddComponent<Recorder>();
                          // The node is active, so Awake and OnEnable have already run; disabling
                          // adds OnDisable, and the frame that follows records nothing. Start
                          // stays pending until the first frame in which the component is enabled.
                          r->SetEnabled(false);
                          s.RunFrames(1);
                          g_calls->push_back("--");
                          r->SetEnabled(true);
                          s.RunFrames(1);
                          // Destroying a single component is deferred like that of a node: it gets
                          // one more Update and LateUpdate, and then its two closing hooks.
                          s.Destroy(r);
                          s.RunFrames(1);
                          g_calls->push_back("--");
                      },
                      {"a.Awake", "a.OnEnable", "a.OnDisable", "--", "a.OnEnable", "a.Start", "a.Update",
                       "a.LateUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy", "--"}},
        LifecycleCase{"an object created during Update is first updated in the next frame",
                      [](Scene& s) {
                          s.CreateNode("spawner")->AddComponent<Spawner>()->spawnName = "b";
                          // The new node wakes inside the spawner's Update, yet its Start and
                          // first Update wait for the frame after the mark.
                          s.RunFrames(1);
                          g_calls->push_back("--");
                          s.RunFrames(1);
                          s.DestroyAll();
                          s.RunFrames(1);
                          g_calls->push_back("--");
                      },
                      {"b.Awake", "b.OnEnable", "--", "b.Start", "b.Update", "b.LateUpdate", "b.Update",
                       "b.LateUpdate", "b.OnDisable", "b.OnDestroy", "--"}},
        LifecycleCase{"an object destroyed during Update still runs this frame, then goes at its end",
                      [](Scene& s) {
                          Node* victim = s.CreateNode("v");
                          // The killer's component is created before the victim's Recorder and so
                          // updates first. That makes v.Update in the log proof that a node
                          // already marked for destruction still runs.
                          DestroyOther* d = s.CreateNode("killer")->AddComponent<DestroyOther>();
                          victim->AddComponent<Recorder>();
                          d->victim = victim;
                          s.RunFrames(1);
                          g_calls->push_back("--");
                          s.RunFrames(1);
                          g_calls->push_back("--");
                      },
                      {"v.Awake", "v.OnEnable", "v.Start", "v.Update", "v.LateUpdate", "v.OnDisable",
                       "v.OnDestroy", "--", "--"}}));

TEST_F(LifecycleTest, RefReadsEmptyAfterDestroyAtEndOfFrame) {
    Scene scene;
    Node* n = scene.CreateNode("a");
    Recorder* r = n->AddComponent<Recorder>();
    Ref<Node> nodeRef(n);
    Ref<Recorder> compRef(r);
    scene.Destroy(n);
    EXPECT_TRUE(nodeRef) << "destroy is deferred to the end of the frame";
    EXPECT_TRUE(n->IsDestroying());
    scene.RunFrames(1);
    EXPECT_FALSE(nodeRef);
    // Only the node was destroyed, but its component goes with it, and so the component's Ref
    // empties too.
    EXPECT_FALSE(compRef);
    EXPECT_EQ(nodeRef.Get(), nullptr);
    EXPECT_EQ(scene.NodeCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingParentAndChildSeparatelyFreesEachOnce) {
    Scene scene;
    Node* p = scene.CreateNode("p");
    Node* c = scene.CreateNode("c", p);
    Node* g = scene.CreateNode("g", c);
    g->AddComponent<Recorder>();
    // Grandchild, root and middle are requested in mixed order, so the subtree of p covers two
    // nodes that are also destroyed on their own.
    scene.Destroy(g);
    scene.Destroy(p);
    scene.Destroy(c);
    scene.RunFrames(1);
    EXPECT_EQ(scene.NodeCount(), 0u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "g.OnDestroy"), 1);
}

TEST_F(LifecycleTest, LookupsFollowActiveFlagsAndOrder) {
    Scene scene;
    Node* root = scene.CreateNode("root");
    Node* a = scene.CreateNode("a", root);
    Node* b = scene.CreateNode("b", root);
    Node* deep = scene.CreateNode("deep", a);
    Recorder* rb = b->AddComponent<Recorder>();
    Recorder* rd = deep->AddComponent<Recorder>();
    // The Recorder on b was created first, so this result follows the tree and not creation order.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rd) << "depth first: a's subtree before b";
    a->SetActive(false);
    EXPECT_FALSE(deep->ActiveInHierarchy());
    EXPECT_TRUE(deep->ActiveSelf());
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
    // The argument true includes inactive nodes, which brings back the one under a.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rd);
    EXPECT_EQ(scene.FindFirst<Recorder>(), rb);
    std::vector<Recorder*> all;
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Recorder*>{rd, rb}));
    // Lookups by path find the node although its parent is inactive. FindPath starts at the scene
    // with the root's name, while Find is relative to the node it is called on.
    EXPECT_EQ(scene.FindPath("/root/a/deep"), deep);
    EXPECT_EQ(root->Find("a/deep"), deep);
    EXPECT_EQ(root->Find("a/missing"), nullptr);
    EXPECT_EQ(root->GetChild(5), nullptr);
}

TEST_F(LifecycleTest, DestroyingManySiblingsAtOnceKeepsTheRestListedInOrder) {
    Scene scene;
    Node* parent = scene.CreateNode("parent");
    std::vector<Node*> children;
    for (int i = 0; i < 8; ++i) {
        children.push_back(scene.CreateNode(std::to_string(i), parent));
        children.back()->AddComponent<Recorder>();
    }
    Node* root = scene.CreateNode("root");
    root->AddComponent<Recorder>();
    scene.RunFrames(1);
    Take();
    for (int i = 0; i < 8; i += 2) {
        scene.Destroy(children[static_cast<size_t>(i)]);
    }
    // This removes just the component; node "1" stays in the tree but drops out of the updates
    // checked at the end.
    scene.Destroy(children[1]->GetComponent<Recorder>());
    scene.Destroy(root);
    scene.RunFrames(1);
    // Nine nodes less four even children and root leave the parent and four odd children.
    EXPECT_EQ(scene.NodeCount(), 5u);
    EXPECT_EQ(scene.Roots(), std::vector<Node*>{parent});
    std::vector<std::string> names;
    for (const Transform* t : parent->GetTransform().Children()) {
        names.push_back(t->GetNode().Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "3", "5", "7"}));
    // Drops the calls of the frame in which the objects were destroyed.
    Take();
    scene.RunFrames(1);
    EXPECT_EQ(Take(),
              (Calls{"3.Update", "5.Update", "7.Update", "3.LateUpdate", "5.LateUpdate", "7.LateUpdate"}));
}

TEST_F(LifecycleTest, AChainOfAnyDepthIsDestroyedAndTornDownWithoutRecursion) {
    constexpr int kDepth = 20000;
    Scene scene;
    for (int round = 0; round < 2; ++round) {
        Node* top = scene.CreateNode("top");
        Node* at = top;
        for (int i = 0; i < kDepth; ++i) {
            at = scene.CreateNode("n", at);
        }
        // The Recorder sits at the far end, so its hooks are reached only if the whole chain is
        // walked. One stack frame per level would mean 20000 nested calls.
        at->AddComponent<Recorder>();
        // The first round destroys the chain by request at the end of a frame; the second leaves
        // it to the Scene destructor, so both ways are covered.
        if (round == 0) {
            scene.Destroy(top);
            scene.RunFrames(1);
            EXPECT_EQ(scene.NodeCount(), 0u);
        }
    }
    // The second chain goes with the scene.
}

}  // namespace
}  // namespace th
