/*
 * Checks that JSON is read, measured and quoted within fixed limits. Parse either fills the tree
 * and returns true, or returns false with a null tree and an error that begins with the JSON
 * Pointer of the place where reading stopped. Its trees are compared with those of the library's
 * own parser. Depth and Footprint measure a finished tree, while Excerpt and ExcerptText make the
 * short one-line quotes. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonBounds.h"

namespace th {
namespace {

TEST(JsonBoundsTest, ExcerptsAreShortFlatAndWholeCharacters) {
    // The long array shows three elements and then one … for the rest. A container inside the root
    // is reduced to its brackets, which is why the nested "secret" doesn't appear in the quote.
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
    // The limit falls within the 100 letters, so the newline and the accents are never reached.
    EXPECT_EQ(text, std::string(JsonBounds::kMaxExcerpt, 'a') + "…");
    std::string accents;
    for (int i = 0; i < 40; ++i) {
        accents += "é";
    }
    const std::string cut = JsonBounds::ExcerptText(accents);
    // The ellipsis is three bytes in UTF-8. The 80 bytes of accents exceed the limit, and an odd
    // count before the ellipsis would mean that an é was split.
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
        // The explicit array() guarantees a wrapping level; bare braces around a json value may be
        // taken as a copy, which would leave the depth at 0.
        deep = nlohmann::json::array({deep});
    }
    // Counting ends one past the given limit: 100 levels with a limit of 10 give 11, enough to
    // tell that the value is too deep.
    EXPECT_EQ(JsonBounds::Depth(deep, 10), 11);
}

TEST(JsonBoundsTest, ParseNamesWhereADocumentGoesTooDeep) {
    const int depth = JsonBounds::kMaxDocumentDepth;
    nlohmann::json doc;
    std::string error;
    const std::string fits = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_TRUE(JsonBounds::Parse(fits, doc, error)) << error;
    // The object and its array add two levels to the brackets, so this nests depth + 2 levels.
    const std::string deeper = R"({"a/b": [0, )" + std::string(depth, '[') + std::string(depth, ']') + "]}";
    EXPECT_FALSE(JsonBounds::Parse(deeper, doc, error));
    // The slash in the key is escaped as ~1, and the 1 after it is the index of the brackets
    // behind the 0. An rfind from position 0 that returns 0 is a prefix test.
    EXPECT_EQ(error.rfind("/a~1b/1/0/0/", 0), 0u) << error;
    EXPECT_NE(error.find("nested deeper than " + std::to_string(depth) + " levels"), std::string::npos);
    // The parse that succeeded above filled doc, so null here shows that a failure clears it.
    EXPECT_TRUE(doc.is_null());
    EXPECT_FALSE(JsonBounds::Parse(R"({"a": )", doc, error));
    EXPECT_EQ(error.rfind("/: invalid JSON: ", 0), 0u) << error;
}

TEST(JsonBoundsTest, ParseBuildsTheSameTreeAsTheLibrary) {
    // Every kind of value, in objects and arrays, a repeated key (the last counts), escapes and numbers
    // of every type, at the root and nested.
    const char* docs[] = {
        R"({"a": 1, "b": [true, false, null, -3, 18446744073709551615, 2.5e-3, "x\u00e9\n"], "a": {"c": []}})",
        R"([[], {}, [[1], {"k": [{}]}], ""])",
        R"("only a string")",
        "0",
        R"({"": {"": [{"x": {"y": [1, 2, 3]}}]}})",
    };
    for (const char* text : docs) {
        nlohmann::json doc;
        std::string error;
        ASSERT_TRUE(JsonBounds::Parse(text, doc, error)) << text << ": " << error;
        EXPECT_EQ(doc, nlohmann::json::parse(text)) << text;
        // The ordered type keeps keys in insertion order, so Parse has to build both kinds of
        // tree.
        nlohmann::ordered_json ordered;
        ASSERT_TRUE(JsonBounds::Parse(text, ordered, error)) << text << ": " << error;
        EXPECT_EQ(ordered, nlohmann::ordered_json::parse(text)) << text;
    }
    nlohmann::json doc;
    std::string error;
    // In turn: no value at all, a trailing comma, a missing colon, a second document after the
    // first, and a raw control character in a string.
    for (const char* bad : {"", "[1,]", "{\"a\" 1}", "[1] [2]", "[\"\x01\"]"}) {
        EXPECT_FALSE(JsonBounds::Parse(bad, doc, error)) << bad;
        EXPECT_EQ(error.rfind("/: invalid JSON: ", 0), 0u) << bad << ": " << error;
        EXPECT_TRUE(doc.is_null());
    }
}

TEST(JsonBoundsTest, ADocumentTooLargeOnceReadIsRefusedWhereItPassesTheBudget) {
    // Three bytes of text become a whole object each: a file within the size cap would take far more
    // memory than the text.
    const size_t items =
        JsonBounds::kMaxDocumentBytes / (JsonBounds::kValueBytes + JsonBounds::kContainerBytes);
    const auto objects = [](size_t count) {
        std::string text = R"({"children": [)";
        for (size_t i = 0; i < count; ++i) {
            text += i ? ",{}" : "{}";
        }
        return text + "]}";
    };
    nlohmann::json doc;
    std::string error;
    // Ten objects more than the budget divided by the cost of one. The index at which reading
    // stops isn't pinned, so the check below covers just the start of the path.
    EXPECT_FALSE(JsonBounds::Parse(objects(items + 10), doc, error));
    EXPECT_EQ(error.rfind("/children/", 0), 0u) << error;
    EXPECT_NE(error.find(": the document takes more than 64 MB once read"), std::string::npos) << error;
    EXPECT_TRUE(doc.is_null());

    // The same shape a tenth as long is read whole.
    ASSERT_TRUE(JsonBounds::Parse(objects(items / 10), doc, error)) << error.substr(0, 200);
    EXPECT_EQ(doc["children"].size(), items / 10);
    EXPECT_LT(JsonBounds::Footprint(doc), JsonBounds::kMaxDocumentBytes);
}

}  // namespace
}  // namespace th
