#include "engine/core/JsonBounds.h"

#include <utility>
#include <vector>

namespace th {
namespace {

constexpr std::size_t kMaxParserMessage = 200;
constexpr std::size_t kMaxPath = 160;
constexpr std::size_t kExcerptItems = 3;

/// Thrown by the parse callback to stop at the first over-deep container, so that the rest of the text
/// is never read and nothing deeper is ever built.
struct TooDeep {};

/// Where the parser stands, one frame per open container, to name the path of an over-deep one.
struct PathTracker {
    struct Frame {
        bool isArray = false;
        long long index = -1;
        std::string key;
    };
    std::vector<Frame> frames;

    void BeginValue() {
        if (!frames.empty() && frames.back().isArray) {
            ++frames.back().index;
        }
    }
    std::string Path() const {
        std::string path;
        for (const Frame& f : frames) {
            path += "/" + (f.isArray ? std::to_string(f.index) : JsonBounds::PointerToken(f.key));
            if (path.size() > 4 * kMaxPath) {
                break;  // ShortPath keeps only the start and the end; the end is the same "…"
            }
        }
        return path.empty() ? "/" : path;
    }
};

std::string CutUtf8(std::string_view text, std::size_t max) {
    if (text.size() <= max) {
        return std::string(text);
    }
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // never split a multi-byte character
    }
    return std::string(text.substr(0, cut)) + "…";
}

std::string ScalarExcerpt(const nlohmann::json& v) {
    if (v.is_string()) {
        return "\"" + JsonBounds::ExcerptText(v.get_ref<const std::string&>()) + "\"";
    }
    if (v.is_array()) {
        return v.empty() ? "[]" : "[…]";
    }
    if (v.is_object()) {
        return v.empty() ? "{}" : "{…}";
    }
    if (v.is_discarded()) {
        return "?";
    }
    return v.dump();
}

}  // namespace

template <class BasicJson>
bool JsonBounds::Parse(std::string_view text, BasicJson& out, std::string& error) {
    out = BasicJson();
    PathTracker tracker;
    std::string tooDeepAt;
    using Event = nlohmann::detail::parse_event_t;
    auto callback = [&](int depth, Event event, BasicJson& parsed) -> bool {
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                tracker.BeginValue();
                if (depth >= kMaxDocumentDepth) {
                    tooDeepAt = tracker.Path();
                    throw TooDeep{};
                }
                tracker.frames.push_back({event == Event::array_start, -1, {}});
                break;
            case Event::key:
                if (!tracker.frames.empty() && parsed.is_string()) {
                    tracker.frames.back().key = parsed.template get<std::string>();
                }
                break;
            case Event::value:
                tracker.BeginValue();
                break;
            case Event::object_end:
            case Event::array_end:
                if (!tracker.frames.empty()) {
                    tracker.frames.pop_back();
                }
                break;
        }
        return true;
    };
    try {
        out = BasicJson::parse(text.begin(), text.end(), callback, true, false);
        return true;
    } catch (const TooDeep&) {
        error = ShortPath(tooDeepAt) + ": nested deeper than " + std::to_string(kMaxDocumentDepth) +
                " levels of arrays and objects";
    } catch (const nlohmann::json::exception& e) {
        error = "/: invalid JSON: " + CutUtf8(e.what(), kMaxParserMessage);
    }
    out = BasicJson();
    return false;
}

template bool JsonBounds::Parse<nlohmann::json>(std::string_view, nlohmann::json&, std::string&);
template bool JsonBounds::Parse<nlohmann::ordered_json>(std::string_view, nlohmann::ordered_json&,
                                                        std::string&);

int JsonBounds::Depth(const nlohmann::json& value, int limit) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> open;
    open.emplace_back(&value, 0);
    while (!open.empty()) {
        const auto [v, depth] = open.back();
        open.pop_back();
        if (!v->is_structured() || v->empty()) {
            deepest = std::max(deepest, v->is_structured() ? depth + 1 : depth);
            continue;
        }
        if (depth + 1 > limit) {
            return limit + 1;
        }
        deepest = std::max(deepest, depth + 1);
        for (const nlohmann::json& child : *v) {
            open.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

std::string JsonBounds::Excerpt(const nlohmann::json& value) {
    if (!value.is_structured() || value.empty()) {
        return ScalarExcerpt(value);
    }
    std::string out = value.is_array() ? "[" : "{";
    std::size_t shown = 0;
    for (auto it = value.begin(); it != value.end() && shown < kExcerptItems; ++it, ++shown) {
        out += shown ? ", " : "";
        if (value.is_object()) {
            out += "\"" + ExcerptText(it.key()) + "\": ";
        }
        out += ScalarExcerpt(*it);
    }
    if (value.size() > shown) {
        out += ", …";
    }
    out += value.is_array() ? "]" : "}";
    return out;
}

std::string JsonBounds::ExcerptText(std::string_view text) {
    std::string out = CutUtf8(text, kMaxExcerpt);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return out;
}

std::string JsonBounds::PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JsonBounds::ShortPath(const std::string& jsonPath) {
    if (jsonPath.size() <= kMaxPath) {
        return jsonPath;
    }
    const std::size_t half = kMaxPath / 2;
    std::size_t head = jsonPath.rfind('/', half);
    std::size_t tail = jsonPath.find('/', jsonPath.size() - half);
    head = head == std::string::npos || head == 0 ? half : head;
    tail = tail == std::string::npos ? jsonPath.size() - half : tail;
    return jsonPath.substr(0, head) + "/…" + jsonPath.substr(tail);
}

}  // namespace th
