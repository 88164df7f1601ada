/*
 * Checks how JSON text becomes a template and how a template becomes nodes in a scene, including
 * activation and error messages. Holder and Target describe their fields through Schema, SetUp
 * registers both under the type names used in the JSON, and the library is then built over that
 * registry. A test hands text straight to LoadText or writes a file for Load, gets a TemplateRef
 * that tests false when loading failed, and instantiates it to inspect the copies. The failure
 * cases share one test body that runs once per BadCase.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "support/TempDir.h"

namespace th {
namespace {

enum class Kind { Add = 0, Sub = 1, Multiply = 2 };

}  // namespace

// The unnamed namespace is closed around this because a specialization has to sit in a namespace
// that encloses the primary template. Kind stays visible here.
template <>
struct EnumTraits<Kind> {
    // JSON names an enum value by these strings, so "Multiply" loads as Kind::Multiply. The order
    // matters too: the bad enum case expects the message to list Add, Sub, Multiply.
    static constexpr EnumEntry<Kind> entries[] = {
        {"Add", Kind::Add}, {"Sub", Kind::Sub}, {"Multiply", Kind::Multiply}};
};

namespace {

// Element type of Holder::slots, a plain struct and not a component. It has a Describe of its own,
// and an error inside an entry gets a path such as /components/0/slots/0/prefab.
struct Slot {
    std::string tag;
    TemplateRef prefab;
    int32_t size = 0;
    static void Describe(Schema<Slot>& s) {
        s.Field("tag", &Slot::tag);
        s.Field("prefab", &Slot::prefab);
        s.Field("size", &Slot::size).Min(0);
    }
};

class Target : public Component {
public:
    int32_t capacity = 10;
    // Positive excludes zero: a capacity of 0 is refused with "must be greater than 0, got 0".
    static void Describe(Schema<Target>& s) { s.Field("capacity", &Target::capacity).Positive(); }
};

// Carries the different sorts of value the tests load: numbers, text, a vector, an enum, a node
// reference, a component reference and a list of structs. The defaults differ from the values in
// kCarrier, so a field that was not loaded shows up as a mismatch.
class Holder : public Component {
public:
    int32_t count = 3;
    float radius = 1.5f;
    std::string label = "none";
    glm::vec3 offset{0.0f};
    Kind kind = Kind::Add;
    Ref<Node> pointer;
    Ref<Target> target;
    std::vector<Slot> slots;

    // What Awake saw, to prove fields and references are set before any Awake.
    Node* pointerAtAwake = nullptr;
    // Counted apart from enableCount because Awake is expected once in a component's life and
    // OnEnable at each activation.
    int awakeCount = 0;
    int enableCount = 0;

    // Reads the reference at this very moment, so one that was filled in later would leave
    // pointerAtAwake null.
    void Awake() override {
        ++awakeCount;
        pointerAtAwake = pointer.Get();
    }
    void OnEnable() override { ++enableCount; }

    static void Describe(Schema<Holder>& s) {
        s.Field("count", &Holder::count).Min(0).Max(100);
        s.Field("radius", &Holder::radius).Positive().Unit("m");
        s.Field("label", &Holder::label);
        s.Field("offset", &Holder::offset);
        s.Field("kind", &Holder::kind);
        s.Field("pointer", &Holder::pointer);
        s.Field("target", &Holder::target);
        s.Field("slots", &Holder::slots);
    }
};

// Members are built in declaration order, so temp has to come before dir, which takes its path.
// Destruction runs backwards: library goes before the registry it was given.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Register<Holder>("Holder");
        registry.Register<Target>("Target");
        std::filesystem::create_directories(dir / "templates");
        // File names given to Load, and those after "template:" in the JSON, are relative to this
        // directory.
        library = std::make_unique<TemplateLibrary>(dir.string(), registry);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on to load it. Folders in `rel` must already exist, since
    // ofstream creates none.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    ComponentRegistry registry;
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<TemplateLibrary> library;
};

// "@" starts a path from the template's own root: "@Arm/Pointer" is a grandchild node, while
// "@Base" yields the Target component on that child because the field is a Ref<Target>. The
// "template:" value names a second file, which has to be on disk before this text is loaded.
constexpr const char* kCarrier = R"({
  "name": "Carrier", "tag": "Player",
  "components": [{"type": "Holder", "count": 7, "radius": 0.5, "label": "crowd", "offset": [1, 2, 3],
                  "kind": "Multiply", "pointer": "@Arm/Pointer", "target": "@Base",
                  "slots": [{"tag": "upEffect", "size": 2, "prefab": "template:templates/fx.json"}]}],
  "children": [
    {"name": "Arm", "position": [0, 1, 0], "children": [{"name": "Pointer"}]},
    {"name": "Base", "components": [{"type": "Target", "capacity": 20}]}
  ]
})";

TEST_F(TemplateTest, CopiesGetTheirOwnReferencesAndFieldsBeforeAwake) {
    Write("templates/fx.json", R"({"name": "Fx", "active": false})");
    std::vector<std::string> errors;
    TemplateRef t = library->LoadText("carrier.json", kCarrier, false, errors);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());

    Scene scene;
    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
    Node* a = t.Instantiate(scene, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    // The second copy is there to catch references that still lead into the first one.
    Node* b = t.Instantiate(scene);
    Holder* ha = a->GetComponent<Holder>();
    Holder* hb = b->GetComponent<Holder>();
    EXPECT_EQ(ha->count, 7);
    EXPECT_FLOAT_EQ(ha->radius, 0.5f);
    EXPECT_EQ(ha->label, "crowd");
    EXPECT_EQ(ha->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(ha->kind, Kind::Multiply);
    EXPECT_EQ(a->CompareTag("Player"), true);
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(5, 0, 0));

    EXPECT_EQ(ha->pointer.Get(), a->Find("Arm/Pointer"));
    EXPECT_EQ(hb->pointer.Get(), b->Find("Arm/Pointer"));
    EXPECT_NE(ha->pointer.Get(), hb->pointer.Get());
    EXPECT_EQ(ha->target.Get(), a->Find("Base")->GetComponent<Target>());
    EXPECT_EQ(ha->target->capacity, 20);
    EXPECT_EQ(ha->pointerAtAwake, ha->pointer.Get()) << "references are set before Awake";
    ASSERT_EQ(ha->slots.size(), 1u);
    EXPECT_EQ(ha->slots[0].tag, "upEffect");
    EXPECT_EQ(ha->slots[0].size, 2);
    ASSERT_TRUE(ha->slots[0].prefab);
    // The nested prefab is a loaded template in its own right; its copy is inactive because
    // fx.json says so.
    Node* fx = ha->slots[0].prefab.Instantiate(scene);
    EXPECT_FALSE(fx->ActiveSelf());
}

TEST_F(TemplateTest, InactiveCopyWakesOnlyWhenSwitchedOn) {
    std::vector<std::string> errors;
    TemplateRef t = library->LoadText("t.json", R"({"name": "T", "active": false,
        "components": [{"type": "Holder"}], "children": [{"name": "C", "components": [{"type": "Target"}]}]})",
                                      false, errors);
    ASSERT_TRUE(t);
    Scene scene;
    Node* n = t.Instantiate(scene);
    Holder* h = n->GetComponent<Holder>();
    EXPECT_EQ(h->awakeCount, 0);
    EXPECT_EQ(h->enableCount, 0);
    scene.RunFrames(2);
    EXPECT_EQ(h->awakeCount, 0);
    // Activation runs Awake and OnEnable inside this call, with no frame in between. Switching off
    // and on again below adds only an OnEnable, so the counts end at 1 and 2.
    n->SetActive(true);
    EXPECT_EQ(h->awakeCount, 1);
    EXPECT_EQ(h->enableCount, 1);
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_EQ(h->awakeCount, 1);
    EXPECT_EQ(h->enableCount, 2);
}

struct BadCase {
    const char* name;
    const char* text;
    const char* expected;  // a part of the message
    // gtest finds this by argument-dependent lookup and prints the case name in place of the
    // struct's raw bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class TemplateErrors : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TemplateErrors, NameFilePathAndProblemAndChangeNothing) {
    const BadCase& c = GetParam();
    Scene scene;
    const size_t before = scene.NodeCount();
    std::vector<std::string> errors;
    Write("templates/bad.json", c.text);
    TemplateRef t = library->Load("templates/bad.json", errors);
    EXPECT_FALSE(t);
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (const std::string& e : errors) {
        // The expected text may sit in any of the reported messages, not just the first.
        found = found || e.find(c.expected) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.name << ": got '" << errors.front() << "'";
    // rfind with start 0 can match only at the beginning, so the first message has to open with
    // the file name followed by a JSON path.
    EXPECT_EQ(errors.front().rfind("templates/bad.json: /", 0), 0u) << errors.front();
    EXPECT_EQ(scene.NodeCount(), before);
    // Refused whole: nothing cached, a fixed file loads on the next try.
    Write("templates/bad.json", R"({"name": "Fine"})");
    errors.clear();
    EXPECT_TRUE(library->Load("templates/bad.json", errors));
}

// Paths count list entries from 0. A lone "@" names the root, which in that case has a Holder but
// no Target. 1e400 is beyond the largest double, about 1.8e308, so the number itself cannot be
// read.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrors,
    ::testing::Values(
        BadCase{"bad JSON", R"({"name": "A", )", "/: invalid JSON"},
        BadCase{"unknown component", R"({"components": [{"type": "Nope"}]})",
                "/components/0/type: unknown component 'Nope'"},
        BadCase{"unknown field", R"({"components": [{"type": "Holder", "colour": 1}]})",
                "/components/0/colour: unknown field 'colour'"},
        BadCase{"wrong type", R"({"components": [{"type": "Holder", "count": "many"}]})",
                "/components/0/count: expected an integer, got a string"},
        BadCase{"dangling reference", R"({"components": [{"type": "Holder", "pointer": "@Arm/Missing"}]})",
                "/components/0/pointer: reference '@Arm/Missing' names no node of this template"},
        BadCase{"reference to a node without the component",
                R"({"components": [{"type": "Holder", "target": "@"}]})",
                "/components/0/target: the node \"@\" has no component"},
        BadCase{"out of range", R"({"children": [{"components": [{"type": "Target", "capacity": 0}]}]})",
                "/children/0/components/0/capacity: must be greater than 0, got 0"},
        BadCase{"bad enum name", R"({"components": [{"type": "Holder", "kind": "Divide"}]})",
                "/components/0/kind: expected one of Add, Sub, Multiply"},
        BadCase{
            "missing nested template",
            R"({"components": [{"type": "Holder", "slots": [{"prefab": "template:templates/none.json"}]}]})",
            "/components/0/slots/0/prefab: cannot load template 'templates/none.json'"},
        BadCase{"scene reference in a template",
                R"({"components": [{"type": "Holder", "pointer": "scene:/A"}]})",
                "allowed only in a scene file"},
        BadCase{"unknown node key", R"({"nmae": "A"})", "/nmae: unknown node key 'nmae'"},
        BadCase{"huge number", R"({"components": [{"type": "Holder", "radius": 1e400}]})",
                "number overflow"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            // gtest accepts only letters, digits and underscores in these names, so "bad JSON"
            // becomes "bad_JSON". The cast is needed because isalnum is undefined for negative
            // char values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return n;
    });

// Managers refers to a node that comes after it in the list, so its reference can be resolved only
// once the nodes under LevelRoot exist.
TEST_F(TemplateTest, SceneFileResolvesScenePaths) {
    std::vector<std::string> errors;
    TemplateRef s = library->LoadText("scene.json", R"({"nodes": [
        {"name": "Managers", "components": [{"type": "Holder", "pointer": "scene:/LevelRoot/Slot"}]},
        {"name": "LevelRoot", "children": [{"name": "Slot"}]}]})",
                                      true, errors);
    ASSERT_TRUE(s) << (errors.empty() ? "" : errors.front());
    Scene scene;
    // Returns one node per entry of "nodes" in file order, so roots[0] is Managers.
    std::vector<Node*> roots = s.Get()->InstantiateRoots(scene);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetComponent<Holder>()->pointer.Get(), scene.FindPath("/LevelRoot/Slot"));
}

}  // namespace
}  // namespace th
