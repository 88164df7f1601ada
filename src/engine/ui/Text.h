#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace th {

/// Where text sits in its rectangle: vertical (Upper, Middle, Lower) then horizontal placement.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A line (or lines, split at '\n') of text in its rectangle. Not a raycast target unless switched on,
/// so labels never swallow presses meant for what lies under them.
///
/// A text with no Canvas at or above its node is a world label (a platform's load, a gate's sign): the
/// scene renderer draws it facing the camera, centred on its node's world position, over the 3D picture
/// and under every canvas, each line `WorldLineHeight` metres high; its rectangle and alignment are not
/// used there.
class Text : public Graphic {
public:
    std::string text;
    std::string font;       ///< font name; empty: the default font
    int32_t fontSize = 32;  ///< canvas units, > 0
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;  ///< read colour tags (see RichText); off: tags are shown as written

    Text() { raycastTarget = false; }

    static void Describe(Schema<Text>& s);

    /// The runs to draw, in order, coloured by the markup over `color`. Parsed again only when `text`,
    /// `color` or `richText` changed since the last call.
    const std::vector<TextRun>& Runs();
    /// The text as shown, without its markup.
    std::string PlainText() const;

    /// Metres of world height per font unit of a world label, before the node's scale.
    static constexpr float kWorldMetresPerUnit = 0.02f;
    /// True when no Canvas is at or above the node: a world label.
    bool IsWorldSpace() const;
    /// A world label's centre: its node's world position.
    glm::vec3 WorldCentre() const;
    /// A world label's line height, metres: `fontSize` x `kWorldMetresPerUnit` x the node's world y
    /// scale (absolute value).
    float WorldLineHeight() const;
    /// A world label's drawn size, metres (width, height), for keeping it in view: each line
    /// `WorldLineHeight` high and each character of the longest line 0.65 of that wide (the widest
    /// digits and signs of the default font), so the estimate is never smaller than what is drawn.
    glm::vec2 WorldExtent() const;

private:
    std::vector<TextRun> runs_;
    std::string parsedText_;
    Color parsedColor_;
    bool parsedRich_ = true;
    bool parsed_ = false;
};

}  // namespace th
