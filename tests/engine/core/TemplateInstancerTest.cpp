/*
 * Checks how templates that contain other templates are expanded, and how broken or oversized ones
 * are refused. The fixture writes small template files to a temporary folder and opens a
 * TemplateLibrary on it; a test then passes a level or scene as text to LoadText. Success gives a
 * TemplateRef that is instantiated into a Scene, where nodes, overridden fields and references are
 * inspected. Failure gives an empty ref and a list of messages, made of the document's name, a
 * JSON Pointer and the reason. Component types must be registered before the documents that use
 * them are loaded.
 */
#include "engine/core/TemplateInstancer.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"

namespace th {
namespace {

// A component with one checked number. The rule that capacity is positive lives in the schema, so
// an override of -2 is refused while loading.
class Crate : public Component {
public:
    int32_t capacity = 10;
    static void Describe(Schema<Crate>& s) { s.Field("capacity", &Crate::capacity).Positive(); }
};

// Carries references to nodes, one alone and a list, so that tests can see which copy of a
// template a reference ends up in. In JSON they are strings such as "@Inner/Lid".
class Pointer : public Component {
public:
    int32_t count = 0;
    Ref<Node> target;
    std::vector<Ref<Node>> others;
    static void Describe(Schema<Pointer>& s) {
        s.Field("count", &Pointer::count);
        s.Field("target", &Pointer::target);
        s.Field("others", &Pointer::others);
    }
};

class TemplateInstancerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Register<Crate>("Crate");
        registry.Register<Pointer>("Pointer");
        // The process id and the test name keep tests that run in parallel out of each other's
        // files. The folder is emptied first, since one left by an earlier run with the same id
        // could hold stale templates.
        dir = std::filesystem::temp_directory_path() /
              ((std::string("tidehop-instancer-") + std::to_string(::getpid()) + "-") +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        // This must come before the first Write: an ofstream doesn't create missing folders, and
        // Write doesn't report a failed open.
        std::filesystem::create_directories(dir / "templates");
        // A box whose lid points at the box; a shelf holding a box and a label pointing at the box's lid.
        Write("templates/box.json", R"({"name": "Box", "components": [{"type": "Crate", "capacity": 5}],
            "children": [{"name": "Lid", "components": [{"type": "Pointer", "count": 1, "target": "@"}]}]})");
        Write("templates/shelf.json", R"({"name": "Shelf", "children": [
            {"template": "templates/box.json", "name": "Inner", "position": [0, 1, 0]},
            {"name": "Label", "components": [{"type": "Pointer", "target": "@Inner/Lid"}]}]})");
        // These two include each other and are used by the cycle case; writing them is harmless to
        // the other tests, which don't name them.
        Write("templates/loop_a.json",
              R"({"name": "A", "children": [{"template": "templates/loop_b.json"}]})");
        Write("templates/loop_b.json",
              R"({"name": "B", "children": [{"template": "templates/loop_a.json"}]})");
        library = std::make_unique<TemplateLibrary>(dir.string(), registry);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, so the file is flushed and closed by the time this returns and
    // can be loaded at once.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // Declared before library, which receives it in its constructor, and therefore destroyed after
    // it.
    ComponentRegistry registry;
    std::filesystem::path dir;
    std::unique_ptr<TemplateLibrary> library;
};

TEST_F(TemplateInstancerTest, InstancesNestOverrideByPathAndKeepTheirReferencesAtHome) {
    std::vector<std::string> errors;
    // Override keys are node paths from the instance's root, and the entries under them are either
    // component types or node properties such as scale. S1 refers to S2, which comes later in the
    // text, so references can't depend on document order. S2 adds a child of its own and spells
    // its path with the "template:" prefix.
    const TemplateRef level = library->LoadText("level.json", R"({"name": "Level", "children": [
        {"template": "templates/shelf.json", "name": "S1", "position": [4, 0, 0],
         "overrides": {"Inner": {"Crate": {"capacity": 9}, "scale": [2, 2, 2]},
                       "Inner/Lid": {"Pointer": {"count": 7, "others": ["@S2/Inner"]}}}},
        {"template": "template:templates/shelf.json", "name": "S2",
         "children": [{"name": "Extra", "components": [{"type": "Pointer", "target": "@S1/Label"}]}]},
        {"name": "User", "components": [{"type": "Pointer", "target": "@S1/Inner/Lid"}]}]})",
                                                false, errors);
    ASSERT_TRUE(level) << (errors.empty() ? "" : errors.front());
    Scene scene;
    Node* root = level.Instantiate(scene);
    Node* s1 = root->Find("S1");
    Node* s2 = root->Find("S2");
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->GetTransform().LocalPosition(), glm::vec3(4, 0, 0));
    EXPECT_EQ(s1->Find("Inner")->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(s1->Find("Inner")->GetComponent<Crate>()->capacity, 9);
    EXPECT_EQ(s2->Find("Inner")->GetComponent<Crate>()->capacity, 5);  // the other copy keeps the template's
    const Pointer* lid1 = s1->Find("Inner/Lid")->GetComponent<Pointer>();
    EXPECT_EQ(lid1->count, 7);
    EXPECT_EQ(lid1->target.Get(), s1->Find("Inner"));  // "@" of the box is its own copy's root
    ASSERT_EQ(lid1->others.size(), 1u);
    // A reference written in an override belongs to the document that holds the override, so
    // "@S2/Inner" starts at the level's root and not at the box.
    EXPECT_EQ(lid1->others[0].Get(), s2->Find("Inner"));
    EXPECT_EQ(s2->Find("Inner/Lid")->GetComponent<Pointer>()->target.Get(), s2->Find("Inner"));
    // Label's "@Inner/Lid" was written in the shelf, so it leads to the lid of its own shelf copy.
    EXPECT_EQ(s1->Find("Label")->GetComponent<Pointer>()->target.Get(), s1->Find("Inner/Lid"));
    // Extra sits inside S2, but it was written in the level, so its path starts at the level's
    // root and reaches S1.
    EXPECT_EQ(s2->Find("Extra")->GetComponent<Pointer>()->target.Get(), s1->Find("Label"));
    EXPECT_EQ(root->Find("User")->GetComponent<Pointer>()->target.Get(), s1->Find("Inner/Lid"));
}

TEST_F(TemplateInstancerTest, BrokenInstancesAreRefusedWithWhereAndWhy) {
    struct Case {
        const char* level;
        std::vector<std::string> expected;
    };
    // Paths in the messages are JSON Pointers: a slash inside an override key shows as ~1, and the
    // empty key, which names the instance's root, leaves two slashes in a row. The lists are
    // compared whole, so an extra message fails a case too. In the cycle case the innermost
    // document reports first, followed by those that depend on it.
    const Case cases[] = {
        {R"({"name": "L", "children": [{"template": "templates/none.json"}]})",
         {"level.json: /children/0/template: template 'templates/none.json' cannot be read: no such file in "
          "the "
          "assets folder"}},
        {R"({"name": "L", "children": [{"template": 3}]})",
         {"level.json: /children/0/template: expected a template path, got 3"}},
        {R"({"name": "L", "children": [{"template": "../box.json"}]})",
         {"level.json: /children/0/template: template '../box.json' cannot be read: the path must not leave "
          "the "
          "assets folder ('..')"}},
        {R"({"name": "L", "children": [{"template": "templates/box.json", "size": 3}]})",
         {"level.json: /children/0/size: unknown key 'size' of a template instance"}},
        {R"({"name": "L", "children": [{"template": "templates/shelf.json", "overrides": {"Inner/Lod": {}}}]})",
         {"level.json: /children/0/overrides/Inner~1Lod: template 'templates/shelf.json' has no node "
          "'Inner/Lod'"}},
        {R"({"name": "L", "children": [{"template": "templates/box.json", "overrides": {"Lid": {"Crate": {}}}}]})",
         {"level.json: /children/0/overrides/Lid/Crate: node 'Lid' of template 'templates/box.json' has no "
          "component 'Crate'"}},
        {R"({"name": "L", "children": [{"template": "templates/box.json",
             "overrides": {"": {"Crate": {"capacty": 3, "capacity": 4}}}}]})",
         {"level.json: /children/0/overrides//Crate/capacty: component Crate has no field 'capacty' (node '' "
          "of "
          "template 'templates/box.json')"}},
        // A value of the wrong kind is found when the expanded document is read, and reported where it was
        // written.
        {R"({"name": "L", "children": [{"template": "templates/shelf.json",
             "overrides": {"Inner": {"Crate": {"capacity": -2}}, "Label": {"Pointer": {"target": "@Nowhere"}}}}]})",
         {"level.json: /children/0/overrides/Inner/Crate/capacity: must be greater than 0, got -2",
          "level.json: /children/0/overrides/Label/Pointer/target: reference '@Nowhere' names no node of "
          "this "
          "template"}},
        {R"({"name": "L", "children": [{"template": "templates/loop_a.json"}]})",
         {"templates/loop_b.json: /children/0/template: template 'templates/loop_a.json' is part of a cycle "
          "of "
          "templates: templates/loop_a.json -> templates/loop_b.json -> templates/loop_a.json",
          "templates/loop_a.json: /children/0/template: template 'templates/loop_b.json' does not load (its "
          "problems are listed above)",
          "level.json: /children/0/template: template 'templates/loop_a.json' does not load (its problems "
          "are "
          "listed above)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(library->LoadText("level.json", c.level, false, errors)) << c.level;
        EXPECT_EQ(errors, c.expected) << c.level;
    }
}

TEST_F(TemplateInstancerTest, InstancesOfInstancesCannotMultiplyPastTheNodeBudget) {
    // Each level holds ten of the one below: 10^6 boxes, far past the budget, from six small files.
    Write("templates/m0.json", R"({"name": "M"})");
    // A level has one node plus ten copies of the level below: 1, 11, 111, 1111, 11111, and then
    // 111111 for m5, which is already past 100000. Full expansion of m6 would give 1111111.
    for (int i = 1; i <= 6; ++i) {
        std::string children;
        for (int k = 0; k < 10; ++k) {
            children += std::string(k ? ", " : "") + R"({"template": "templates/m)" + std::to_string(i - 1) +
                        R"(.json", "name": "C)" + std::to_string(k) + R"("})";
        }
        Write("templates/m" + std::to_string(i) + ".json",
              R"({"name": "M", "children": [)" + children + "]}");
    }
    std::vector<std::string> errors;
    EXPECT_FALSE(library->LoadText("level.json", R"({"template": "templates/m6.json"})", false, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("expand to more than 100000 nodes"), std::string::npos) << errors.front();
}

TEST_F(TemplateInstancerTest, SceneRootsMayBeInstancesToo) {
    std::vector<std::string> errors;
    // The argument true reads the text as a scene, with a "nodes" list of several roots; the other
    // tests pass false and give a single root object.
    const TemplateRef scene =
        library->LoadText("scene.json", R"({"nodes": [{"template": "templates/box.json", "name": "Left"},
                                    {"template": "templates/box.json", "name": "Right",
                                     "overrides": {"Lid": {"Pointer": {"target": "scene:/Left/Lid"}}}}]})",
                          true, errors);
    ASSERT_TRUE(scene) << (errors.empty() ? "" : errors.front());
    Scene world;
    const std::vector<Node*> roots = scene.Get()->InstantiateRoots(world);
    ASSERT_EQ(roots.size(), 2u);
    // Left keeps the box's own "@", which is its root. Right replaces that reference with a
    // "scene:" path, which can reach into another root.
    EXPECT_EQ(roots[0]->Find("Lid")->GetComponent<Pointer>()->target.Get(), roots[0]);
    EXPECT_EQ(roots[1]->Find("Lid")->GetComponent<Pointer>()->target.Get(), roots[0]->Find("Lid"));

    const TemplateRef broken = library->LoadText(
        "scene.json",
        R"({"nodes": [{"name": "A"}, {"template": "templates/box.json", "overrides": {"Cap": {}}}]})", true,
        errors);
    EXPECT_FALSE(broken);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(),
              "scene.json: /nodes/1/overrides/Cap: template 'templates/box.json' has no node 'Cap'");
}

TEST_F(TemplateInstancerTest, NestingHasADepthLimit) {
    // Files n0 to n17 instance the next one in line. With a limit of 16, as the message states,
    // this goes past it.
    for (int i = 0; i <= TemplateInstancer::kMaxDepth + 1; ++i) {
        Write("templates/n" + std::to_string(i) + ".json",
              R"({"name": "N", "children": [{"template": "templates/n)" + std::to_string(i + 1) +
                  R"(.json"}]})");
    }
    // The chain ends in a real leaf, so that depth is the reason for the refusal and not a missing
    // file.
    Write("templates/n" + std::to_string(TemplateInstancer::kMaxDepth + 2) + ".json", R"({"name": "Leaf"})");
    std::vector<std::string> errors;
    EXPECT_FALSE(library->LoadText("level.json", R"({"template": "templates/n0.json"})", false, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("nested more than 16 instances deep"), std::string::npos) << errors.front();
}

TEST_F(TemplateInstancerTest, SixteenLevelsOfInstancesLoadAsOneChain) {
    // Each level instances the next once: 16 nodes, however the templates below are counted.
    for (int i = 0; i < TemplateInstancer::kMaxDepth; ++i) {
        const std::string next =
            i + 1 < TemplateInstancer::kMaxDepth
                ? R"(, "children": [{"template": "templates/c)" + std::to_string(i + 1) + R"(.json"}])"
                : std::string();
        Write("templates/c" + std::to_string(i) + ".json",
              R"({"name": "C)" + std::to_string(i) + "\"" + next + "}");
    }
    std::vector<std::string> errors;
    const TemplateRef level =
        library->LoadText("level.json", R"({"template": "templates/c0.json"})", false, errors);
    ASSERT_TRUE(level) << (errors.empty() ? "" : errors.front());
    // The level's root is itself an instance and becomes the root of c0, so it adds no node of its
    // own.
    ASSERT_EQ(level.Get()->Nodes().size(), static_cast<size_t>(TemplateInstancer::kMaxDepth));
    Scene world;
    Node* node = level.Instantiate(world);
    for (int i = 1; i < TemplateInstancer::kMaxDepth; ++i) {
        // Checked before GetChild(0) below, so a chain that is too short ends the test here
        // instead of dereferencing a missing child.
        ASSERT_EQ(node->GetTransform().ChildCount(), 1) << i;
        node = &node->GetTransform().GetChild(0)->GetNode();
        EXPECT_EQ(node->Name(), "C" + std::to_string(i));
    }
}

TEST_F(TemplateInstancerTest, InstancesCannotMultiplyPastTheMemoryBudget) {
    // Few nodes, each copy of 4 MB: refused at the instance that passes 64 MB, before its copy.
    Write("templates/heavy.json", R"({"name": "H", "tag": ")" + std::string(4u << 20, 't') + R"("})");
    // Builds a level with the given number of copies, which have distinct names H0, H1 and so on.
    const auto level = [](int copies) {
        std::string children;
        for (int i = 0; i < copies; ++i) {
            children += std::string(i ? ", " : "") + R"({"template": "templates/heavy.json", "name": "H)" +
                        std::to_string(i) + R"("})";
        }
        return R"({"name": "L", "children": [)" + children + "]}";
    };
    std::vector<std::string> errors;
    // Eight copies hold 32 MB of tag text and fit.
    EXPECT_TRUE(library->LoadText("level.json", level(8), false, errors))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_FALSE(library->LoadText("level.json", level(100), false, errors));
    // One message for a hundred copies: expansion stops at the first refusal, and the 85 instances
    // after it add nothing to the list.
    ASSERT_EQ(errors.size(), 1u);
    // Index 14 is the fifteenth copy. Fifteen tags come to 60 MB, so more than their text counts
    // towards the 64 MB.
    EXPECT_EQ(errors[0],
              "level.json: /children/14/template: the template instances expand to more than 64 MB");
}

// Covers a long name on an instance and on a plain node above two instances. In both cases the
// complaint points at the name where it was written and appears once, however many instances lie
// below it.
TEST_F(TemplateInstancerTest, LongNamesAreRefusedBeforeTheyMultiply) {
    const std::string longName(4000, 'n');
    const struct {
        const char* name;
        std::string level;
        std::string expected;
    } cases[] = {
        {"an instance's name",
         R"({"name": "L", "children": [{"template": "templates/box.json", "name": ")" + longName + R"("}]})",
         "level.json: /children/0/name: a name has at most 256 characters, got 4000"},
        {"the name of a node above instances",
         R"({"name": "L", "children": [{"name": ")" + longName +
             R"(", "children": [{"template": "templates/shelf.json"}, {"template": "templates/box.json"}]}]})",
         "level.json: /children/0/name: a name has at most 256 characters, got 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        EXPECT_FALSE(library->LoadText("level.json", c.level, false, errors));
        EXPECT_EQ(errors, std::vector<std::string>{c.expected});
    }
}

TEST_F(TemplateInstancerTest, AHugeOverrideKeyIsQuotedShortInEveryMessage) {
    // Sixty unknown fields, bad0 to bad59, give more problems than one file may list.
    std::string fields;
    for (int i = 0; i < 60; ++i) {
        fields += std::string(i ? ", " : "") + "\"bad" + std::to_string(i) + "\": 1";
    }
    // The component key is "Crate#" with 100000 zeros. It is still taken as the box's Crate,
    // because the messages complain about its fields and not about the component.
    const std::string level = R"({"template": "templates/box.json", "overrides": {"": {"Crate#)" +
                              std::string(100000, '0') + R"(": {)" + fields + "}}}}";
    std::vector<std::string> errors;
    EXPECT_FALSE(library->LoadText("level.json", level, false, errors));
    // The extra entry is the closing line that counts what was left out: 60 problems with 10
    // unlisted means that 50 are listed.
    ASSERT_EQ(errors.size(), JsonBounds::kMaxProblemsPerFile + 1);
    EXPECT_NE(errors[0].find("/bad0: component Crate has no field 'bad0'"), std::string::npos) << errors[0];
    EXPECT_EQ(errors.back(), "level.json: /: … and 10 more problems");
    for (const std::string& line : errors) {
        // The key is part of the path in these messages, so without shortening a single line would
        // run past 100000 characters.
        EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    }
}

TEST_F(TemplateInstancerTest, APlainDocumentHasTheSameNodeBudget) {
    std::string children;
    // The inclusive bound writes 100001 children. With the root as the first node, the child at
    // index 99999 is number 100001 and the first over the limit; the child after it gets no
    // message of its own.
    for (size_t i = 0; i <= TemplateInstancer::kMaxNodes; ++i) {
        children += i ? ",{}" : "{}";
    }
    std::vector<std::string> errors;
    EXPECT_FALSE(
        library->LoadText("level.json", R"({"name": "L", "children": [)" + children + "]}", false, errors));
    EXPECT_EQ(errors, std::vector<std::string>{
                          "level.json: /children/99999: the document has more than 100000 nodes"});
}

}  // namespace
}  // namespace th
