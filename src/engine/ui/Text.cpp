/*
 * Caches the coloured runs of a text and estimates the size of world labels. Runs compares the
 * current text, colour and markup switch with copies from the last parse and rebuilds only on a
 * difference. The world measurements derive from the font size and the node's world scale.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/ui/Canvas.h"

namespace th {

template <>
struct EnumTraits<TextAnchor> {
    static constexpr EnumEntry<TextAnchor> entries[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
};

void Text::Describe(Schema<Text>& s) {
    DescribeGraphic(s);
    s.Field("text", &Text::text);
    s.Field("font", &Text::font);
    s.Field("fontSize", &Text::fontSize).Positive().Unit("canvas units");
    s.Field("alignment", &Text::alignment);
    s.Field("richText", &Text::richText);
}

const std::vector<TextRun>& Text::Runs() {
    // parsed_ forces the first parse, when the copies hold only their initial values and could
    // match by chance.
    if (parsed_ && parsedText_ == text && parsedColor_ == color && parsedRich_ == richText) {
        return runs_;
    }
    if (richText) {
        RichText::Parse(text, color, runs_);
    } else {
        runs_.clear();
        // Empty text gives no runs, just as RichText::Parse leaves empty pieces out.
        if (!text.empty()) {
            runs_.push_back({text, color});
        }
    }
    parsedText_ = text;
    parsedColor_ = color;
    parsedRich_ = richText;
    parsed_ = true;
    return runs_;
}

std::string Text::PlainText() const {
    // Parses afresh without touching the cached runs, so it can stay const.
    return richText ? RichText::Plain(text) : text;
}

bool Text::IsWorldSpace() const {
    return Canvas::Of(GetNode()) == nullptr;
}

glm::vec3 Text::WorldCentre() const {
    return GetTransform().Position();
}

float Text::WorldLineHeight() const {
    return static_cast<float>(fontSize) * kWorldMetresPerUnit * std::abs(GetTransform().LossyScale().y);
}

glm::vec2 Text::WorldExtent() const {
    constexpr float kCharacterWidth = 0.65f;
    const std::string shown = PlainText();
    // Lines start at 1, so an empty label still has one line's height, with zero width.
    size_t lines = 1, longest = 0, current = 0;
    for (const char c : shown) {
        if (c == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        // Continuation bytes of a UTF-8 character add nothing to its width.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            longest = std::max(longest, ++current);
        }
    }
    const float line = WorldLineHeight();
    // For "ab\nabcd" and a line height of 0.5, longest is 4 and lines is 2, giving 1.3 wide and
    // 1.0 high.
    return {static_cast<float>(longest) * line * kCharacterWidth, static_cast<float>(lines) * line};
}

}  // namespace th
