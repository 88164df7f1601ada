#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace th {

/// The limits every designer document is read within, and the bounded helpers that enforce them, so
/// that no file, however deep, long or strange, costs more than linear work or grows the stack.
///
/// Every helper is iterative. Loaders call them in this order: `Parse` the text (refuses documents
/// nested deeper than `kMaxDocumentDepth` before any tree is built), check each value a field reads
/// with `Depth` against `kMaxValueDepth`, and quote values only through `Excerpt` / `ExcerptText`
/// and JSON paths only through `ShortPath`.
class JsonBounds {
public:
    JsonBounds() = delete;

    /// Levels of nodes below a root (a root is level 1) a template or scene may nest.
    static constexpr int kMaxNodeDepth = 256;
    /// Containers one field value may nest (a number is depth 0, [1] is 1, [[1]] is 2).
    static constexpr int kMaxValueDepth = 32;
    /// Containers a whole document may nest: room for the deepest nodes, their components and values.
    static constexpr int kMaxDocumentDepth = 2 * kMaxNodeDepth + kMaxValueDepth + 8;
    /// Bytes a document may take once read, as `Footprint` measures it: whether parsed from one file or
    /// expanded from template instances (the largest shipped level takes well under 1 MB).
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;
    /// What `Footprint` counts: every value, the storage of a container, of an object member (its key's
    /// bytes come on top) and of a string (its bytes on top). Close to what the parsed tree allocates.
    static constexpr std::size_t kValueBytes = 16;
    static constexpr std::size_t kContainerBytes = 64;
    static constexpr std::size_t kMemberBytes = 80;
    static constexpr std::size_t kStringBytes = 48;
    /// Problems listed for one file; the rest are counted in a final "… and N more".
    static constexpr std::size_t kMaxProblemsPerFile = 50;
    /// Bytes of a node's name.
    static constexpr std::size_t kMaxNameLength = 256;
    /// Characters of a value or a name quoted in a message.
    static constexpr std::size_t kMaxExcerpt = 48;

    /// Parses `text` into `out`, in time and memory linear in the text. False with `error`
    /// ("/json/path: problem": where the text first goes deeper than `kMaxDocumentDepth` or takes more
    /// than `kMaxDocumentBytes`, or "/: invalid JSON: " and the parser's own message) when the text is not
    /// JSON, nests too deep or is too large once read; `out` is then null. Of a repeated key the last
    /// value counts.
    template <class BasicJson>
    static bool Parse(std::string_view text, BasicJson& out, std::string& error);

    /// The memory `value` takes, in the measure of `kMaxDocumentBytes`; counts no further than just past
    /// `limit`.
    static std::size_t Footprint(const nlohmann::json& value, std::size_t limit = kMaxDocumentBytes);
    /// The nesting of containers in `value`: 0 for a scalar; counts no further than `limit` + 1.
    static int Depth(const nlohmann::json& value, int limit = kMaxValueDepth);
    /// A short, flat, one-line quotation of `value`: scalars as JSON (long strings cut), containers
    /// with at most their first few scalar items and "…" for anything nested or left out.
    static std::string Excerpt(const nlohmann::json& value);
    /// `text` cut to `kMaxExcerpt` characters (with "…"), control characters shown as '?'.
    static std::string ExcerptText(std::string_view text);
    /// `key` as one token of a JSON pointer ("~" as "~0", "/" as "~1").
    static std::string PointerToken(std::string_view key);
    /// A JSON path for a message: whole when short, else its start and its end around "…".
    static std::string ShortPath(const std::string& jsonPath);
};

extern template bool JsonBounds::Parse<nlohmann::json>(std::string_view, nlohmann::json&, std::string&);
extern template bool JsonBounds::Parse<nlohmann::ordered_json>(std::string_view, nlohmann::ordered_json&,
                                                               std::string&);

}  // namespace th
