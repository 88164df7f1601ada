#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace th {

/// A stretch of text drawn in one colour.
struct TextRun {
    std::string text;
    Color color;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Colour markup in UI text: `<color=#FF0000>12</color>/20`, `<color=red>full</color>`.
///
/// A value is "#RRGGBB", "#RRGGBBAA" or a colour name (aqua, black, blue, brown, cyan, darkblue, fuchsia,
/// green, grey, gray, lightblue, lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal,
/// white, yellow), in any letter case, optionally in double quotes. Tags nest. A tag's colour replaces the
/// text's rgb, and its alpha multiplies the text's alpha, so fading a text fades its coloured parts too.
/// Markup that is not a well-formed colour tag, and a `</color>` with nothing open, stay as plain text;
/// a tag left open runs to the end.
class RichText {
public:
    /// Replaces `runs` with the runs of `source`, in order; neighbours of equal colour are merged and
    /// empty runs left out.
    static void Parse(std::string_view source, const Color& baseColor, std::vector<TextRun>& runs);
    /// The text without its markup.
    static std::string Plain(std::string_view source);
    /// Reads one tag value; false (and `out` untouched) when it is not one.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace th
