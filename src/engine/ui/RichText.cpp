/*
 * Splits text with colour tags into runs of one colour each. Parse scans for '<', keeps a stack of
 * open colours and flushes the plain text before each accepted tag through Append, which merges
 * neighbours of equal colour. ParseColor decides whether a tag's value is hex digits or a known
 * name. Plain runs the same parse and joins the pieces, so both agree on what counts as markup.
 */
#include "engine/ui/RichText.h"

#include <cctype>

namespace th {
namespace {

struct NamedColor {
    const char* name;
    unsigned rgb;
};

constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

Color FromRgb(unsigned rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

void Append(std::vector<TextRun>& runs, std::string_view text, const Color& color) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
    } else {
        runs.push_back({std::string(text), color});
    }
}

}  // namespace

bool RichText::ParseColor(std::string_view value, Color& out) {
    // Quotes come off only as a pair; the size test keeps a single quote character from counting
    // as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return false;
        }
        // Alpha starts at 255, so six digits give an opaque colour. "#FF800040" fills the bytes
        // with 255, 128, 0 and 64, an alpha of about 0.25.
        unsigned bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]);
            const int lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            bytes[i / 2] = static_cast<unsigned>(hi * 16 + lo);
        }
        out = FromRgb((bytes[0] << 16) | (bytes[1] << 8) | bytes[2], bytes[3] / 255.0f);
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoreCase(value, named.name)) {
            out = FromRgb(named.rgb, 1.0f);
            return true;
        }
    }
    return false;
}

void RichText::Parse(std::string_view source, const Color& baseColor, std::vector<TextRun>& runs) {
    runs.clear();
    std::vector<Color> open;
    size_t plainStart = 0;
    size_t i = 0;
    auto current = [&] { return open.empty() ? baseColor : open.back(); };
    while ((i = source.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = source.substr(i);
        const size_t close = rest.find('>');
        if (close == std::string_view::npos) {
            // With no '>' after this '<', no later tag can be complete either, so the rest is
            // plain text.
            break;
        }
        const std::string_view tag = rest.substr(0, close + 1);
        Color tagColor;
        // "<color=" takes 7 characters and '>' one more, so the value is size - 8 long: 3 for the
        // 11 characters of "<color=red>".
        if (StartsWithIgnoreCase(tag, "<color=") && ParseColor(tag.substr(7, tag.size() - 8), tagColor)) {
            Append(runs, source.substr(plainStart, i - plainStart), current());
            // Multiplies by the base alpha, not the enclosing tag's, so nested tags do not
            // compound: base 0.5 and tag 0.5 give 0.25 at any depth.
            open.push_back({tagColor.r, tagColor.g, tagColor.b, tagColor.a * baseColor.a});
        } else if (EqualsIgnoreCase(tag, "</color>") && !open.empty()) {
            Append(runs, source.substr(plainStart, i - plainStart), current());
            open.pop_back();
        } else {
            // Steps over this '<' alone, so a tag inside the rejected stretch is still found, as
            // in "a < b <color=red>c</color>". plainStart stays put, which keeps the skipped
            // characters in the next plain piece.
            ++i;
            continue;
        }
        i += tag.size();
        plainStart = i;
    }
    Append(runs, source.substr(plainStart), current());
}

std::string RichText::Plain(std::string_view source) {
    std::vector<TextRun> runs;
    Parse(source, Color::White(), runs);
    std::string out;
    for (const TextRun& run : runs) {
        out += run.text;
    }
    return out;
}

}  // namespace th
