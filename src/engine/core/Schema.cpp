/*
 * Turns values from designer JSON files into typed fields in two phases. While a file is read, the
 * `Read` and `Decode` functions convert and check each value, report problems to the
 * `DecodeContext` under the value's JSON path, and signal failure with false or an empty applier.
 * When a template copy is built, the returned appliers write the captured values. References cross
 * both phases: decoding turns their text into a node index, and `InstantiateContext::ResolveNode`
 * turns that index into a node of the copy being built.
 */
#include "engine/core/Schema.h"

#include <cstdio>
#include <map>

#include "engine/core/AssetPath.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace th {

// Runs at build time, so the result belongs to the copy whose node list this context holds. A null
// reference gives null silently, while a bad index or missing scene object also gives null but is
// logged.
Node* InstantiateContext::ResolveNode(const RefTarget& target) const {
    switch (target.kind) {
        case RefTarget::Kind::Null:
            return nullptr;
        case RefTarget::Kind::Local:
            // The sign test must come first: cast to `size_t`, an unset index of -1 would become a
            // huge number, and the log line below prints the original value.
            if (target.nodeIndex >= 0 && static_cast<size_t>(target.nodeIndex) < nodes_.size()) {
                return nodes_[static_cast<size_t>(target.nodeIndex)];
            }
            Log::Error(file_ + ": reference to node #" + std::to_string(target.nodeIndex) +
                       " is out of range");
            return nullptr;
        case RefTarget::Kind::ScenePath: {
            Node* n = scene_.FindPath(target.scenePath);
            if (!n) {
                Log::Error(file_ + ": scene object '" + target.scenePath + "' does not exist");
            }
            return n;
        }
    }
    return nullptr;
}

namespace schema_detail {

std::string TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        default:
            return "an unsupported value";
    }
}

// `%g` keeps messages short with up to six significant digits: 0.02 prints as "0.02", where
// `std::to_string` would give "0.020000".
static std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Stops at the first broken limit, so a value yields at most one error. `min` and `max` are
// inclusive, while `positive` excludes 0: with a minimum of 1 and a maximum of 10, both 1 and 10
// pass.
bool CheckNumber(double v, const FieldConstraints& c, DecodeContext& ctx, const std::string& path) {
    if (c.positive && !(v > 0.0)) {
        ctx.Error(path, "must be greater than 0, got " + Num(v));
        return false;
    }
    if (c.min && v < *c.min) {
        ctx.Error(path, "must be at least " + Num(*c.min) + ", got " + Num(v));
        return false;
    }
    if (c.max && v > *c.max) {
        ctx.Error(path, "must be at most " + Num(*c.max) + ", got " + Num(v));
        return false;
    }
    return true;
}

// Accepts integers as well as fractions. Rejecting infinities and NaN here matters to the later
// limit checks, since NaN compares false with both `min` and `max` and would pass them.
bool ReadFloat(const Json& j, DecodeContext& ctx, const std::string& path, double& out) {
    if (!j.is_number()) {
        ctx.Error(path, "expected a number, got " + TypeName(j));
        return false;
    }
    out = j.get<double>();
    if (!std::isfinite(out)) {
        ctx.Error(path, "must be a finite number");
        return false;
    }
    return true;
}

// An empty string passes without any file lookup, so an asset field can be left blank.
bool CheckAssetFile(const std::string& v, DecodeContext& ctx, const std::string& path) {
    if (v.empty()) {
        return true;
    }
    std::string why;
    const std::optional<std::filesystem::path> file = AssetPath::Resolve(ctx.AssetsRoot(), v, why);
    // `CheckFile` runs only once the path has resolved, and whichever of the two steps refuses
    // supplies the reason in `why`.
    if (!file || !AssetPath::CheckFile(*file, why)) {
        ctx.Error(path, "cannot use the file '" + JsonBounds::ExcerptText(v) + "': " + why);
        return false;
    }
    return true;
}

// Both the "@" and the "scene:" form end up as a `Local` target holding an index. On failure `out`
// keeps its old content and one error has been reported.
bool ReadRefTarget(const Json& j, DecodeContext& ctx, const std::string& path, RefTarget& out) {
    if (j.is_null()) {
        out = RefTarget{};
        return true;
    }
    if (!j.is_string()) {
        ctx.Error(path, "expected a reference (\"@Path\", \"scene:/Path\" or null), got " + TypeName(j));
        return false;
    }
    const std::string& text = j.get_ref<const std::string&>();
    const std::string shown = JsonBounds::ExcerptText(text);
    int index = -1;
    if (text.rfind('@', 0) == 0) {
        // Dropping the "@" leaves the relative path: "@Carrier/Pointer" asks for
        // "Carrier/Pointer", and a lone "@" asks for the empty path, which is the root.
        index = ctx.ResolveLocal(path, std::string_view(text).substr(1));
        if (index == -1) {
            ctx.Error(path, "reference '" + shown + "' names no node of this template");
            return false;
        }
    } else if (text.rfind("scene:", 0) == 0) {
        // Dropping the six characters of "scene:" keeps the slash, so "scene:/LevelRoot" looks up
        // "/LevelRoot". No value at all means this context does not allow scene references; -1
        // means it does, but nothing has that path.
        const std::optional<int> found = ctx.ResolveScenePath(std::string_view(text).substr(6));
        if (!found) {
            ctx.Error(path, "scene references like '" + shown + "' are allowed only in a scene file");
            return false;
        }
        index = *found;
        if (index == -1) {
            ctx.Error(path, "reference '" + shown + "' names no object of this scene");
            return false;
        }
    } else {
        ctx.Error(path, "reference '" + shown + "' must start with '@' or 'scene:'");
        return false;
    }
    // Tested after both branches because either resolver can return `kAmbiguous` (-2), which the
    // -1 tests above let through.
    if (index == DecodeContext::kAmbiguous) {
        ctx.Error(path, "reference '" + shown +
                            "' is ambiguous: more than one node has that path (give the siblings different "
                            "names)");
        return false;
    }
    out.kind = RefTarget::Kind::Local;
    out.nodeIndex = index;
    return true;
}

// Goes through the whole list instead of stopping, so one load reports every bad entry. It
// compares node indices alone, so the targets must already have been read successfully.
bool CheckDistinctOtherNodes(const std::vector<RefTarget>& targets, DecodeContext& ctx,
                             const std::string& path) {
    bool ok = true;
    std::map<int, size_t> seen;  // node index -> first entry naming it
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        // Nulls must be handled before the index comparisons: they carry index -1, which is also
        // what `CurrentNode` returns by default, and two of them would look like duplicates.
        if (targets[i].kind == RefTarget::Kind::Null) {
            ctx.Error(at, "must name a node, not null");
            ok = false;
            continue;
        }
        if (targets[i].nodeIndex == ctx.CurrentNode()) {
            ctx.Error(at, "must name another node, not the one holding this list");
            ok = false;
            continue;
        }
        // `emplace` leaves an existing entry alone, so repeats are reported against the first use:
        // for nodes 4, 7, 4 the error is at entry 2 and names entry 0.
        const auto [first, isNew] = seen.emplace(targets[i].nodeIndex, i);
        if (!isNew) {
            ctx.Error(at, "names the same node as entry " + std::to_string(first->second));
            ok = false;
        }
    }
    return ok;
}

template <int N, class V>
static bool ReadVec(const Json& j, DecodeContext& ctx, const std::string& path, V& out) {
    if (!j.is_array() || j.size() != N) {
        ctx.Error(path, "expected an array of " + std::to_string(N) + " numbers, got " + TypeName(j));
        return false;
    }
    for (int i = 0; i < N; ++i) {
        double d = 0;
        const std::string elementPath = path + "/" + std::to_string(i);
        if (!ReadFloat(j[static_cast<size_t>(i)], ctx, elementPath, d)) {
            return false;
        }
        // A finite double can still exceed the float range, for example 1e39 against a limit of
        // about 3.4e38, and converting it would be undefined behaviour.
        if (std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Error(elementPath,
                      "number " + JsonBounds::Excerpt(j[static_cast<size_t>(i)]) + " is too large");
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

}  // namespace schema_detail

using namespace schema_detail;

bool FieldCodec<bool>::Read(const Json& j, DecodeContext& ctx, const std::string& path, bool& out) {
    if (!j.is_boolean()) {
        ctx.Error(path, "expected a boolean, got " + TypeName(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

// Takes only JSON integers, so 3.0 is refused even though its value is whole.
bool FieldCodec<int32_t>::Read(const Json& j, DecodeContext& ctx, const std::string& path, int32_t& out) {
    if (!j.is_number_integer()) {
        ctx.Error(path, "expected an integer, got " + TypeName(j));
        return false;
    }
    // Unsigned values are compared as unsigned because reading a very large one as `int64_t` would
    // wrap: 18446744073709551615 would become -1 and seem to fit.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)) {
        ctx.Error(path, "integer " + JsonBounds::Excerpt(j) + " does not fit in 32 bits");
        return false;
    }
    out = static_cast<int32_t>(j.get<int64_t>());
    return true;
}

bool FieldCodec<float>::Read(const Json& j, DecodeContext& ctx, const std::string& path, float& out) {
    double d = 0;
    if (!ReadFloat(j, ctx, path, d)) {
        return false;
    }
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.Error(path, "number " + JsonBounds::Excerpt(j) + " is too large");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool FieldCodec<double>::Read(const Json& j, DecodeContext& ctx, const std::string& path, double& out) {
    return ReadFloat(j, ctx, path, out);
}

bool FieldCodec<std::string>::Read(const Json& j, DecodeContext& ctx, const std::string& path,
                                   std::string& out) {
    if (!j.is_string()) {
        ctx.Error(path, "expected a string, got " + TypeName(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool FieldCodec<glm::vec2>::Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec2& out) {
    return ReadVec<2>(j, ctx, path, out);
}
bool FieldCodec<glm::vec3>::Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec3& out) {
    return ReadVec<3>(j, ctx, path, out);
}
bool FieldCodec<glm::vec4>::Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec4& out) {
    return ReadVec<4>(j, ctx, path, out);
}

// Takes exactly three angles. `Min`, `Max` and `Positive` have no effect on a rotation, because
// `Check` does nothing for this type.
bool FieldCodec<glm::quat>::Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::quat& out) {
    glm::vec3 euler{0.0f};
    if (!ReadVec<3>(j, ctx, path, euler)) {
        return false;
    }
    out = QuatFromEuler(euler);
    return true;
}

bool FieldCodec<Color>::Read(const Json& j, DecodeContext& ctx, const std::string& path, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Requiring hex digits after the "#" also keeps out signs and spaces, which `std::stoi`
        // would accept or throw on below.
        const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                             s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shapeOk) {
            ctx.Error(path, "colour '" + JsonBounds::ExcerptText(s) + "' must be #RRGGBB or #RRGGBBAA");
            return false;
        }
        // Reads two hex digits starting at `at` and scales them to 0..1: "#FF8000" gives 255/255 =
        // 1, 128/255 = about 0.502 and 0, with alpha 1 as there is no fourth pair.
        auto channel = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.Error(path, "expected a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\"), got " + TypeName(j));
        return false;
    }
    // Starting from ones makes a three-element array opaque, since the loop then never touches the
    // alpha slot.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        if (!ReadFloat(j[i], ctx, path + "/" + std::to_string(i), d)) {
            return false;
        }
        // Array channels are fractions, not bytes, so [255, 0, 0] is an error.
        if (d < 0.0 || d > 1.0) {
            ctx.Error(path + "/" + std::to_string(i), "colour channels must be within 0..1");
            return false;
        }
        c[i] = static_cast<float>(d);
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Null is a valid value and still yields a working applier, which writes an empty `TemplateRef`;
// only an empty applier means failure.
Applier<TemplateRef> FieldCodec<TemplateRef>::Decode(const Json& j, DecodeContext& ctx,
                                                     const std::string& path, const FieldConstraints& c) {
    TemplateRef value;
    if (!j.is_null()) {
        if (!j.is_string() || j.get<std::string>().rfind("template:", 0) != 0) {
            ctx.Error(path, "expected a template reference \"template:path.json\" or null, got " +
                                JsonBounds::Excerpt(j));
            return {};
        }
        // Skips the nine characters of "template:". `get_ref` makes the view point into the JSON
        // value itself; a view of the temporary string from `get` would dangle.
        const std::string_view file = std::string_view(j.get_ref<const std::string&>()).substr(9);
        value = c.loadWhenUsed ? ctx.DeferTemplate(file, path) : ctx.LoadTemplate(file, path);
        if (!value) {
            return {};
        }
    }
    return [value](TemplateRef& out, InstantiateContext&) { out = value; };
}

Applier<Ref<Node>> FieldCodec<Ref<Node>>::Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                                 const FieldConstraints&) {
    RefTarget target;
    if (!ReadRefTarget(j, ctx, path, target)) {
        return {};
    }
    // Captures the target, not a node, because the nodes do not exist yet at decode time and each
    // copy must resolve the index to its own node.
    return [target](Ref<Node>& out, InstantiateContext& ic) { out = Ref<Node>(ic.ResolveNode(target)); };
}

}  // namespace th
