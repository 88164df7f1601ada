#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonBounds.h"

namespace th {
namespace {

TEST(JsonBoundsTest, ExcerptsAreShortFlatAndWholeCharacters) {
    const struct {
        const char* json;
        const char* excerpt;
    } cases[] = {
        {"3", "3"},
        {R"("abc")", R"("abc")"},
        {"[1, [2, [3]], {\"a\": 1}, 4]", "[1, […], {…}, …]"},
        {R"({"apiKey": {"nested": "secret"}, "b": 2})", R"({"apiKey": {…}, "b": 2})"},
        {"[]", "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonBounds::Excerpt(nlohmann::json::parse(c.json)), c.excerpt) << c.json;
    }
    // A long string of two-byte characters is cut before a character, never inside one.
    const std::string text = JsonBounds::ExcerptText(std::string(100, 'a') + "\n" + "ééééé");
    EXPECT_EQ(text, std::string(JsonBounds::kMaxExcerpt, 'a') + "…");
    std::string accents;
    for (int i = 0; i < 40; ++i) {
        accents += "é";
    }
    const std::string cut = JsonBounds::ExcerptText(accents);
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    EXPECT_EQ((cut.size() - 3) % 2, 0u) << "whole two-byte characters";
    EXPECT_EQ(JsonBounds::ExcerptText("a\tb"), "a?b");
}

TEST(JsonBoundsTest, DepthStopsCountingPastTheLimit) {
    EXPECT_EQ(JsonBounds::Depth(nlohmann::json::parse("1")), 0);
    EXPECT_EQ(JsonBounds::Depth(nlohmann::json::parse("[]")), 1);
    EXPECT_EQ(JsonBounds::Depth(nlohmann::json::parse(R"([1, {"a": [[2]]}])")), 4);
    nlohmann::json deep = 1;
    for (int i = 0; i < 100; ++i) {
        deep = nlohmann::json::array({deep});
    }
    EXPECT_EQ(JsonBounds::Depth(deep, 10), 11);
}

TEST(JsonBoundsTest, ParseNamesWhereADocumentGoesTooDeep) {
    const int depth = JsonBounds::kMaxDocumentDepth;
    nlohmann::json doc;
    std::string error;
    const std::string fits = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_TRUE(JsonBounds::Parse(fits, doc, error)) << error;
    const std::string deeper = R"({"a/b": [0, )" + std::string(depth, '[') + std::string(depth, ']') + "]}";
    EXPECT_FALSE(JsonBounds::Parse(deeper, doc, error));
    EXPECT_EQ(error.rfind("/a~1b/1/0/0/", 0), 0u) << error;
    EXPECT_NE(error.find("nested deeper than " + std::to_string(depth) + " levels"), std::string::npos);
    EXPECT_TRUE(doc.is_null());
    EXPECT_FALSE(JsonBounds::Parse(R"({"a": )", doc, error));
    EXPECT_EQ(error.rfind("/: invalid JSON: ", 0), 0u) << error;
}

}  // namespace
}  // namespace th
