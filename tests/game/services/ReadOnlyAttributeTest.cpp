/*
 * Checks that a component field of type ReadOnlyAttribute still appears in the schema's field
 * list, yet makes a designer text fail to load when the text gives it a value, while an ordinary
 * field of the same component loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Schema.h"
#include "engine/core/TemplateLibrary.h"
#include "game/services/ReadOnlyAttribute.h"

namespace game {
namespace {

/// A raft whose load the game counts at run time; designers set only its capacity.
class Raft : public th::Component {
public:
    int32_t capacity = 3;
    ReadOnlyAttribute<int32_t> loaded = 0;
    static void Describe(th::Schema<Raft>& s) {
        s.Field("capacity", &Raft::capacity).Min(0);
        s.Field("loaded", &Raft::loaded);
    }
};

TEST(ReadOnlyAttribute, IsListedWithTheFieldsButRefusedInDesignerFiles) {
    th::ComponentRegistry registry;
    registry.Register<Raft>("Raft");
    th::TemplateLibrary library(".", registry);

    bool listed = false;
    for (const auto& f : th::SchemaOf<Raft>().Fields()) {
        listed = listed || f.name == "loaded";
    }
    EXPECT_TRUE(listed);

    std::vector<std::string> errors;
    EXPECT_FALSE(library.LoadText(
        "raft.json", R"({"name": "Raft", "components": [{"type": "Raft", "loaded": 2}]})", false, errors));
    ASSERT_EQ(errors.size(), 1u);
    // The message names the file, then the path to the refused value: entry 0 of the component
    // list, field loaded.
    EXPECT_EQ(errors[0], "raft.json: /components/0/loaded: read-only: set by the game at run time");

    // LoadText is handed the same vector again, so the old error must go before the emptiness
    // check below.
    errors.clear();
    EXPECT_TRUE(library.LoadText(
        "raft.json", R"({"name": "Raft", "components": [{"type": "Raft", "capacity": 5}]})", false, errors));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace game
