/*
 * Checks how text with colour tags is split into runs of one colour, and how a Text component
 * keeps those runs up to date. A table of sources goes through RichText::Parse and the run lists
 * are compared whole. Later tests cover the text without its tags and a component whose fields
 * change between reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace th {
namespace {

constexpr Color kWhite = Color::White();
constexpr Color kRed = Color::Red();
// Written as the same division that the hex pair 80 stands for, 128 of 255, because runs are
// compared as a whole.
constexpr Color kGreenHalf{0, 1, 0, 128 / 255.0f};

// The base colour applies outside the tags, and its alpha also scales the tag colours: red in a
// base with alpha 0.5 gives (1, 0, 0, 0.5).
struct RichCase {
    const char* name;
    const char* source;
    Color base;
    std::vector<TextRun> runs;
    friend void PrintTo(const RichCase& c, std::ostream* os) { *os << c.name; }
};

class RichTextRuns : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextRuns, SplitsIntoColouredRuns) {
    const RichCase& c = GetParam();
    // Starts with a leftover run to prove that Parse replaces the list instead of adding to it;
    // the empty source must clear it.
    std::vector<TextRun> runs{{"stale", kWhite}};
    RichText::Parse(c.source, c.base, runs);
    EXPECT_EQ(runs, c.runs);
}

// A closing tag returns to the colour around it, so "d" in the nested case is red again. Tags that
// aren't understood stay in the text, along with their closing tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextRuns,
    ::testing::Values(
        RichCase{
            "full platform label", "<color=#FF0000>12</color>/20", kWhite, {{"12", kRed}, {"/20", kWhite}}},
        RichCase{"named colour, any case", "<COLOR=Red>full</color>", kWhite, {{"full", kRed}}},
        RichCase{"quoted value", "<color=\"#ff0000\">x</color>", kWhite, {{"x", kRed}}},
        RichCase{"nested tags and alpha",
                 "a<color=red>b<color=#00FF0080>c</color>d</color>e",
                 kWhite,
                 {{"a", kWhite}, {"b", kRed}, {"c", kGreenHalf}, {"d", kRed}, {"e", kWhite}}},
        RichCase{"tag alpha multiplies the text's alpha",
                 "<color=red>x</color>y",
                 {0, 0, 1, 0.5f},
                 {{"x", {1, 0, 0, 0.5f}}, {"y", {0, 0, 1, 0.5f}}}},
        RichCase{"tag left open runs to the end", "3/<color=red>20", kWhite, {{"3/", kWhite}, {"20", kRed}}},
        RichCase{"equal neighbours merge, empty runs vanish",
                 "<color=red></color>a<color=white>b</color>",
                 kWhite,
                 {{"ab", kWhite}}},
        RichCase{"not markup stays as written", "a < b > c", kWhite, {{"a < b > c", kWhite}}},
        RichCase{"unknown colour stays as written",
                 "<color=nope>x</color>",
                 kWhite,
                 {{"<color=nope>x</color>", kWhite}}},
        RichCase{"short hex stays as written", "<color=#F00>x", kWhite, {{"<color=#F00>x", kWhite}}},
        RichCase{"stray close tag stays as written", "x</color>", kWhite, {{"x</color>", kWhite}}},
        RichCase{"other tags stay as written", "<b>x</b>", kWhite, {{"<b>x</b>", kWhite}}},
        RichCase{"unfinished tag stays as written", "x<color=red", kWhite, {{"x<color=red", kWhite}}},
        RichCase{"empty", "", kWhite, {}}));

TEST(RichTextPlain, DropsOnlyTheMarkup) {
    EXPECT_EQ(RichText::Plain("<color=#FF0000>12</color>/20"), "12/20");
    EXPECT_EQ(RichText::Plain("a<b>c"), "a<b>c");
}

TEST(TextComponent, RunsFollowChangesToTheTextAndColour) {
    Text text;
    EXPECT_FALSE(text.raycastTarget);
    text.text = "3/20";
    // Read once before the text changes, so runs kept from this call would show up as stale below.
    ASSERT_EQ(text.Runs().size(), 1u);
    text.text = "<color=red>20</color>/20";
    EXPECT_EQ(text.Runs(), (std::vector<TextRun>{{"20", kRed}, {"/20", kWhite}}));
    text.color = Color::Black();
    // A new base colour reaches the untagged run.
    EXPECT_EQ(text.Runs().back(), (TextRun{"/20", Color::Black()}));
    EXPECT_EQ(text.PlainText(), "20/20");
    // With markup off, both reads give the source as written, tags included, in the base colour.
    text.richText = false;
    EXPECT_EQ(text.Runs(), (std::vector<TextRun>{{"<color=red>20</color>/20", Color::Black()}}));
    EXPECT_EQ(text.PlainText(), "<color=red>20</color>/20");
}

}  // namespace
}  // namespace th
