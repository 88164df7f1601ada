/*
 * Builds JSON trees under depth and byte limits, measures finished trees, and shortens values and
 * paths for messages. `Parse` feeds the parser's events to a `BoundedBuilder`, which charges each
 * value before placing it; a callback that returns false stops the parser and leaves the reason in
 * `error_`. `Footprint` charges the same costs to a finished tree. It and `Depth` walk with their
 * own stack instead of recursing.
 */
#include "engine/core/JsonBounds.h"

#include <utility>
#include <vector>

namespace th {
namespace {

constexpr std::size_t kMaxParserMessage = 200;
constexpr std::size_t kMaxPath = 160;
constexpr std::size_t kExcerptItems = 3;

// `max` counts bytes, and the "…" comes on top of it.
std::string CutUtf8(std::string_view text, std::size_t max) {
    if (text.size() <= max) {
        return std::string(text);
    }
    std::size_t cut = max;
    // Continuation bytes have the form 10xxxxxx. Cutting "é" (C3 A9) at 1 finds A9 there and moves
    // back to 0, dropping the character whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // never split a multi-byte character
    }
    return std::string(text.substr(0, cut)) + "…";
}

// Shows a nested container only as a mark, so quoting never descends. Strings are quoted here
// because `dump()` throws on invalid UTF-8.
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

/// Builds the tree as the parser reads it, at constant cost per event: nlohmann's callback parser
/// rescans the open container at every close, which makes a long array cost the square of its length.
/// Stops at the first container deeper than `kMaxDocumentDepth` and at the first value that takes the
/// tree past `kMaxDocumentBytes`, so nothing beyond either is ever built.
template <class BasicJson>
class BoundedBuilder {
public:
    using Integer = typename BasicJson::number_integer_t;
    using Unsigned = typename BasicJson::number_unsigned_t;
    using Float = typename BasicJson::number_float_t;
    using String = typename BasicJson::string_t;
    using Binary = typename BasicJson::binary_t;

    explicit BoundedBuilder(BasicJson& root) : root_(root) {}

    bool null() { return Put(BasicJson(nullptr), 0); }
    bool boolean(bool v) { return Put(BasicJson(v), 0); }
    bool number_integer(Integer v) { return Put(BasicJson(v), 0); }
    bool number_unsigned(Unsigned v) { return Put(BasicJson(v), 0); }
    bool number_float(Float v, const String&) { return Put(BasicJson(v), 0); }
    bool string(String& v) {
        // The size is taken before the move below empties `v`.
        const std::size_t extra = JsonBounds::kStringBytes + v.size();
        return Put(BasicJson(std::move(v)), extra);
    }
    bool binary(Binary& v) {
        const std::size_t extra = JsonBounds::kStringBytes + v.size();
        return Put(BasicJson(BasicJson::binary(std::move(v))), extra);
    }
    bool start_object(std::size_t) { return Open(BasicJson::value_t::object); }
    bool start_array(std::size_t) { return Open(BasicJson::value_t::array); }
    // A key arrives only inside an open object, so `frames_` is not empty. The key waits in its
    // frame until `Slot` places the value.
    bool key(String& k) {
        Frame& f = frames_.back();
        if (!Spend(JsonBounds::kMemberBytes + k.size())) {
            return false;
        }
        f.key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = "/: invalid JSON: " + CutUtf8(e.what(), kMaxParserMessage);
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    struct Frame {
        // Points into the tree. It stays valid because a parent receives no further item, which
        // could move its storage, until this container is closed.
        BasicJson* value;
        long long index = -1;  ///< of the last item placed, in an array
        String key;            ///< of the member being read, in an object
    };

    /// Where the next value goes: the root, the end of the open array, or the open object's member.
    BasicJson* Slot() {
        if (frames_.empty()) {
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            ++f.index;
            f.value->push_back(BasicJson());
            return &f.value->back();
        }
        // Finds an existing member as well as making a new one, so {"a":1,"a":2} ends with 2. Both
        // are charged, though.
        return &(*f.value)[f.key];
    }
    // The total only grows; nothing is given back when a value is overwritten.
    bool Spend(std::size_t bytes) {
        bytes_ += bytes;
        if (bytes_ <= JsonBounds::kMaxDocumentBytes) {
            return true;
        }
        error_ = JsonBounds::ShortPath(Path()) + ": the document takes more than " +
                 std::to_string(JsonBounds::kMaxDocumentBytes >> 20) + " MB once read";
        return false;
    }
    bool Put(BasicJson&& v, std::size_t extra) {
        // Charging comes before `Slot`, so a refused value leaves no empty item behind.
        if (!Spend(JsonBounds::kValueBytes + extra)) {
            return false;
        }
        *Slot() = std::move(v);
        return true;
    }
    bool Open(typename BasicJson::value_t type) {
        // The limit is 2 * 256 + 32 + 8 = 552: with 552 containers open, the next one is refused.
        if (static_cast<int>(frames_.size()) >= JsonBounds::kMaxDocumentDepth) {
            Slot();  // the path names the container that goes too deep
            error_ = JsonBounds::ShortPath(Path()) + ": nested deeper than " +
                     std::to_string(JsonBounds::kMaxDocumentDepth) + " levels of arrays and objects";
            return false;
        }
        if (!Spend(JsonBounds::kValueBytes + JsonBounds::kContainerBytes)) {
            return false;
        }
        BasicJson* slot = Slot();
        *slot = BasicJson(type);
        frames_.push_back({slot, -1, {}});
        return true;
    }
    bool Close() {
        // The container stays in the tree; only the way back to it goes, and the parent's index or
        // key is current again.
        frames_.pop_back();
        return true;
    }
    /// The JSON path of the value last placed.
    std::string Path() const {
        // Within {"a":[1,2 the frames hold key "a" and index 1, which gives "/a/1".
        std::string path;
        for (const Frame& f : frames_) {
            path += "/" + (f.value->is_array() ? std::to_string(f.index) : JsonBounds::PointerToken(f.key));
            if (path.size() > 4 * kMaxPath) {
                break;  // ShortPath keeps only the start and the end; the end is the same "…"
            }
        }
        return path.empty() ? "/" : path;
    }

    BasicJson& root_;
    std::vector<Frame> frames_;
    std::size_t bytes_ = 0;
    std::string error_;
};

}  // namespace

template <class BasicJson>
bool JsonBounds::Parse(std::string_view text, BasicJson& out, std::string& error) {
    // The builder writes straight into `out`, so it starts from null, and each failure below
    // resets it to drop a half-built tree.
    out = BasicJson();
    BoundedBuilder<BasicJson> builder(out);
    bool ok = false;
    try {
        // The last two arguments refuse text after the document and treat comments as errors.
        ok = BasicJson::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                  true, false);
    } catch (const nlohmann::json::exception& e) {
        error = "/: invalid JSON: " + CutUtf8(e.what(), kMaxParserMessage);
        out = BasicJson();
        return false;
    }
    if (ok) {
        return true;
    }
    error = builder.Error().empty() ? "/: invalid JSON" : builder.Error();
    out = BasicJson();
    return false;
}

// The template's body is visible only here, so each JSON type that callers use needs its
// instantiation.
template bool JsonBounds::Parse<nlohmann::json>(std::string_view, nlohmann::json&, std::string&);
template bool JsonBounds::Parse<nlohmann::ordered_json>(std::string_view, nlohmann::ordered_json&,
                                                        std::string&);

// {"a":1} costs 16 + 64 for the object, 80 + 1 for the member and 16 for the number: 177.
std::size_t JsonBounds::Footprint(const nlohmann::json& value, std::size_t limit) {
    std::size_t bytes = 0;
    std::vector<const nlohmann::json*> open = {&value};
    // The limit is tested between values, so a result above it means "too large" and is not the
    // full size.
    while (!open.empty() && bytes <= limit) {
        const nlohmann::json* v = open.back();
        open.pop_back();
        bytes += kValueBytes;
        if (v->is_string()) {
            bytes += kStringBytes + v->get_ref<const std::string&>().size();
        } else if (v->is_object()) {
            bytes += kContainerBytes;
            for (auto it = v->begin(); it != v->end(); ++it) {
                bytes += kMemberBytes + it.key().size();
                open.push_back(&it.value());
            }
        } else if (v->is_array()) {
            bytes += kContainerBytes;
            for (const nlohmann::json& item : *v) {
                open.push_back(&item);
            }
        }
    }
    return bytes;
}

// [[1]] gives 2: the outer array raises the result to 1, the inner to 2, and the number at depth 2
// adds nothing. An empty container still counts as a level, so [] gives 1.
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
        // A non-empty container at depth 32 under limit 32 ends the walk with 33.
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

// [1,[2],3,4] becomes "[1, […], 3, …]".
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
        // The cast matters where `char` is signed: bytes of multi-byte characters would be
        // negative and turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return out;
}

// Each character is escaped once in a single pass, so an added "~" is not escaped again: "a/b~c"
// gives "a~1b~0c".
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
    // Cuts fall on token borders where possible: the last "/" within the first 80 bytes and the
    // first "/" within the last 80.
    std::size_t head = jsonPath.rfind('/', half);
    std::size_t tail = jsonPath.find('/', jsonPath.size() - half);
    // A slash at 0 would leave no start at all. For one 200-byte token this keeps bytes 0 to 79
    // and 120 to 199.
    head = head == std::string::npos || head == 0 ? half : head;
    tail = tail == std::string::npos ? jsonPath.size() - half : tail;
    return jsonPath.substr(0, head) + "/…" + jsonPath.substr(tail);
}

}  // namespace th
