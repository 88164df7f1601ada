#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"

namespace th {

class Node;
class Scene;
class Component;
using Json = nlohmann::json;

/// Where a reference field points, as written in the designer file.
struct RefTarget {
    enum class Kind { Null, Local, ScenePath };
    Kind kind = Kind::Null;
    int nodeIndex = -1;     ///< Local: index of the node in the template's creation order
    std::string scenePath;  ///< ScenePath: "/Root/Child"
};

/// What field appliers see while a template copy is being built.
class InstantiateContext {
public:
    InstantiateContext(Scene& scene, const std::vector<Node*>& nodes, const std::string& file)
        : scene_(scene), nodes_(nodes), file_(file) {}
    /// The node a reference points at in this copy (or in the scene), or null with a logged error.
    Node* ResolveNode(const RefTarget& target) const;
    Scene& GetScene() const { return scene_; }

private:
    Scene& scene_;
    const std::vector<Node*>& nodes_;
    const std::string& file_;
};

/// What field decoders may ask of the loader while a designer file is read. Errors are collected, and
/// one error refuses the whole load.
class DecodeContext {
public:
    virtual ~DecodeContext() = default;
    virtual void Error(const std::string& jsonPath, const std::string& what) = 0;
    /// Returned by the resolvers when more than one node has the path (siblings of the same name).
    static constexpr int kAmbiguous = -2;
    /// Index of the node at `relativePath` ("Carrier/Pointer"; "" is the root), -1 when none has it, or
    /// `kAmbiguous`.
    virtual int ResolveLocal(const std::string& fromJsonPath, std::string_view relativePath) = 0;
    /// Index of the node at an absolute scene path, -1 or `kAmbiguous`; only scene files may use these.
    virtual std::optional<int> ResolveScenePath(std::string_view path) = 0;
    /// True when the node at `nodeIndex` will carry a component for which `isA` holds.
    virtual bool NodeHas(int nodeIndex, const std::function<bool(const Component&)>& isA) = 0;
    virtual TemplateRef LoadTemplate(std::string_view path, const std::string& jsonPath) = 0;
    /// A reference whose file may be read at its first use (`FieldConstraints::loadWhenUsed`); a
    /// context that cannot defer loads it now.
    virtual TemplateRef DeferTemplate(std::string_view path, const std::string& jsonPath) {
        return LoadTemplate(path, jsonPath);
    }
    /// Index of the node whose components are being decoded, or -1.
    virtual int CurrentNode() const { return -1; }
    /// The assets folder designer paths are relative to ("" when the loader has none).
    virtual std::string AssetsRoot() const { return {}; }
};

template <class V>
using Applier = std::function<void(V&, InstantiateContext&)>;

/// Limits a designer value must respect; checked at load on numbers and on each element of vectors.
struct FieldConstraints {
    std::optional<double> min;
    std::optional<double> max;
    bool positive = false;
    /// Lists of references: every entry names a node (no null), none names the node that holds the
    /// list, and none is named twice.
    bool distinctOtherNodes = false;
    /// Strings: empty, or a file inside the assets root that `AssetPath` accepts.
    bool assetFile = false;
    /// Template references: the file must exist inside the assets root now, but is read and checked
    /// when the reference is first used, where the loader allows it (`TemplateLibrary::SetDeferring`).
    bool loadWhenUsed = false;
};

/// Enumerations readable from designer files: specialise with `static constexpr EnumEntry<E> entries[]`.
template <class E>
struct EnumEntry {
    const char* name;
    E value;
};
template <class E>
struct EnumTraits;

template <class T>
class Schema;

template <class T>
concept Describable = requires(class Schema<T>& s) {
    T::Describe(s);
};
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::entries;
};

template <class V, class Enable = void>
struct FieldCodec;

namespace schema_detail {
std::string TypeName(const Json& j);
bool CheckNumber(double v, const FieldConstraints& c, DecodeContext& ctx, const std::string& path);
bool ReadFloat(const Json& j, DecodeContext& ctx, const std::string& path, double& out);
bool CheckAssetFile(const std::string& v, DecodeContext& ctx, const std::string& path);
template <class V>
bool Check(const V& v, const FieldConstraints& c, DecodeContext& ctx, const std::string& path) {
    if constexpr (std::is_same_v<V, std::string>) {
        return !c.assetFile || CheckAssetFile(v, ctx, path);
    } else if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
        return CheckNumber(static_cast<double>(v), c, ctx, path);
    } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> ||
                         std::is_same_v<V, glm::vec4>) {
        bool ok = true;
        for (int i = 0; i < V::length(); ++i) {
            ok = CheckNumber(v[i], c, ctx, path + "/" + std::to_string(i)) && ok;
        }
        return ok;
    } else {
        return true;
    }
}
}  // namespace schema_detail

/// The designer fields of one class, declared once in its `static void Describe(Schema<T>&)`.
/// The same list drives template loading and validation; defaults are the in-class initialisers.
template <class T>
class Schema {
public:
    struct FieldInfo {
        std::string name;
        std::string unit;
        std::string doc;
        FieldConstraints constraints;
        std::function<Applier<T>(const Json&, DecodeContext&, const std::string&, const FieldConstraints&)>
            decode;
    };

    class FieldBuilder {
    public:
        explicit FieldBuilder(FieldInfo& f) : f_(f) {}
        FieldBuilder& Min(double v) {
            f_.constraints.min = v;
            return *this;
        }
        FieldBuilder& Max(double v) {
            f_.constraints.max = v;
            return *this;
        }
        FieldBuilder& Positive() {
            f_.constraints.positive = true;
            return *this;
        }
        FieldBuilder& AssetFile() {
            f_.constraints.assetFile = true;
            return *this;
        }
        FieldBuilder& LoadWhenUsed() {
            f_.constraints.loadWhenUsed = true;
            return *this;
        }
        FieldBuilder& DistinctOtherNodes() {
            f_.constraints.distinctOtherNodes = true;
            return *this;
        }
        FieldBuilder& Unit(std::string u) {
            f_.unit = std::move(u);
            return *this;
        }
        FieldBuilder& Doc(std::string d) {
            f_.doc = std::move(d);
            return *this;
        }

    private:
        FieldInfo& f_;
    };

    /// `member` may belong to a base class of T.
    template <class V, class B>
    requires std::is_base_of_v<B, T> FieldBuilder Field(std::string name, V B::*member) {
        FieldInfo& f = fields_.emplace_back();
        f.name = std::move(name);
        f.decode = [member](const Json& j, DecodeContext& ctx, const std::string& path,
                            const FieldConstraints& c) -> Applier<T> {
            Applier<V> a = FieldCodec<V>::Decode(j, ctx, path, c);
            if (!a) {
                return {};
            }
            return [member, a = std::move(a)](T& target, InstantiateContext& ic) { a(target.*member, ic); };
        };
        return FieldBuilder(f);
    }

    const std::deque<FieldInfo>& Fields() const { return fields_; }

    /// Decodes the fields of `obj`; unknown keys (other than `reserved`) and bad values are errors.
    /// Returns an empty applier on any error.
    Applier<T> DecodeObject(const Json& obj, DecodeContext& ctx, const std::string& path,
                            std::initializer_list<std::string_view> reserved = {}) const {
        if (!obj.is_object()) {
            ctx.Error(path.empty() ? "/" : path, "expected an object, got " + schema_detail::TypeName(obj));
            return {};
        }
        std::vector<Applier<T>> appliers;
        bool ok = true;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string key = it.key();
            bool isReserved = false;
            for (std::string_view r : reserved) {
                isReserved = isReserved || key == r;
            }
            if (isReserved) {
                continue;
            }
            const std::string fieldPath = path + "/" + JsonBounds::PointerToken(key);
            const FieldInfo* info = nullptr;
            for (const FieldInfo& f : fields_) {
                if (f.name == key) {
                    info = &f;
                }
            }
            if (!info) {
                ctx.Error(fieldPath, "unknown field '" + key + "'");
                ok = false;
                continue;
            }
            Applier<T> a = info->decode(it.value(), ctx, fieldPath, info->constraints);
            if (!a) {
                ok = false;
                continue;
            }
            appliers.push_back(std::move(a));
        }
        if (!ok) {
            return {};
        }
        return [appliers = std::move(appliers)](T& target, InstantiateContext& ic) {
            for (const auto& a : appliers) {
                a(target, ic);
            }
        };
    }

private:
    std::deque<FieldInfo> fields_;
};

/// The schema of T, built once from `T::Describe`; empty for classes without designer fields.
template <class T>
const Schema<T>& SchemaOf() {
    static const Schema<T> schema = [] {
        Schema<T> s;
        if constexpr (Describable<T>) {
            T::Describe(s);
        }
        return s;
    }();
    return schema;
}

/// Codecs of plain values: `Read` converts, then constraints are checked, and the value is captured.
template <class V>
struct PlainCodec {
    static Applier<V> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                             const FieldConstraints& c) {
        V value{};
        if (!FieldCodec<V>::Read(j, ctx, path, value) || !schema_detail::Check(value, c, ctx, path)) {
            return {};
        }
        return [value](V& out, InstantiateContext&) { out = value; };
    }
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, bool& out);
};
template <>
struct FieldCodec<int32_t> : PlainCodec<int32_t> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, int32_t& out);
};
template <>
struct FieldCodec<float> : PlainCodec<float> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, float& out);
};
template <>
struct FieldCodec<double> : PlainCodec<double> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, double& out);
};
template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, std::string& out);
};
template <>
struct FieldCodec<glm::vec2> : PlainCodec<glm::vec2> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec2& out);
};
template <>
struct FieldCodec<glm::vec3> : PlainCodec<glm::vec3> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec3& out);
};
template <>
struct FieldCodec<glm::vec4> : PlainCodec<glm::vec4> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::vec4& out);
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> : PlainCodec<glm::quat> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, glm::quat& out);
};
/// Colours: [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> : PlainCodec<Color> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, Color& out);
};
/// Another template file: "template:templates/soldier.json", or null.
template <>
struct FieldCodec<TemplateRef> {
    static Applier<TemplateRef> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                       const FieldConstraints& c);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> : PlainCodec<E> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path, E& out) {
        std::string names;
        for (const auto& e : EnumTraits<E>::entries) {
            if (j.is_string() && j.get<std::string>() == e.name) {
                out = e.value;
                return true;
            }
            if (j.is_number_integer() && j.get<int64_t>() == static_cast<int64_t>(e.value)) {
                out = e.value;
                return true;
            }
            names += names.empty() ? e.name : std::string(", ") + e.name;
        }
        ctx.Error(path, "expected one of " + names + ", got " + JsonBounds::Excerpt(j));
        return false;
    }
};

namespace schema_detail {
/// Parses "@Path" / "scene:/Path" / null into a reference; errors go to `ctx`.
bool ReadRefTarget(const Json& j, DecodeContext& ctx, const std::string& path, RefTarget& out);
/// Reads a reference to a component of type C: as `ReadRefTarget`, and the node must carry a C.
template <class C>
bool ReadComponentRef(const Json& j, DecodeContext& ctx, const std::string& path, RefTarget& out);
/// Checks `FieldConstraints::distinctOtherNodes` over the targets of one list at `path`.
bool CheckDistinctOtherNodes(const std::vector<RefTarget>& targets, DecodeContext& ctx,
                             const std::string& path);
}  // namespace schema_detail

/// A reference to a node of the same template ("@Carrier/Pointer", "@" for the root), to a scene object
/// ("scene:/LevelRoot", scene files only), or null.
template <>
struct FieldCodec<Ref<Node>> {
    static Applier<Ref<Node>> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                     const FieldConstraints&);
};

/// A reference to a component: the first component of type C on the referenced node.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static Applier<Ref<C>> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                  const FieldConstraints&);
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static Applier<std::vector<V>> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                          const FieldConstraints& c) {
        if (!j.is_array()) {
            ctx.Error(path, "expected an array, got " + schema_detail::TypeName(j));
            return {};
        }
        std::vector<Applier<V>> elements;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            Applier<V> a = FieldCodec<V>::Decode(j[i], ctx, path + "/" + std::to_string(i), c);
            ok = ok && static_cast<bool>(a);
            elements.push_back(std::move(a));
        }
        if (!ok) {
            return {};
        }
        return [elements = std::move(elements)](std::vector<V>& out, InstantiateContext& ic) {
            out.clear();
            out.resize(elements.size());
            for (size_t i = 0; i < elements.size(); ++i) {
                elements[i](out[i], ic);
            }
        };
    }
};

/// A list of component references; see `FieldConstraints::distinctOtherNodes`.
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldCodec<std::vector<Ref<C>>> {
    static Applier<std::vector<Ref<C>>> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                                               const FieldConstraints& c);
};

/// A plain record with its own `Describe`, written as a JSON object.
template <class R>
struct FieldCodec<R, std::enable_if_t<Describable<R> && !std::is_base_of_v<Component, R>>> {
    static Applier<R> Decode(const Json& j, DecodeContext& ctx, const std::string& path,
                             const FieldConstraints&) {
        return SchemaOf<R>().DecodeObject(j, ctx, path);
    }
};

}  // namespace th

#include "engine/core/Node.h"

namespace th {

template <class C>
bool schema_detail::ReadComponentRef(const Json& j, DecodeContext& ctx, const std::string& path,
                                     RefTarget& out) {
    if (!ReadRefTarget(j, ctx, path, out)) {
        return false;
    }
    if (out.kind == RefTarget::Kind::Local && !ctx.NodeHas(out.nodeIndex, [](const Component& c) {
            return dynamic_cast<const C*>(&c) != nullptr;
        })) {
        ctx.Error(path,
                  "the node " + JsonBounds::Excerpt(j) + " has no component of the type this field needs");
        return false;
    }
    return true;
}

template <class C>
Applier<Ref<C>> FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>>::Decode(
    const Json& j, DecodeContext& ctx, const std::string& path, const FieldConstraints&) {
    RefTarget target;
    if (!schema_detail::ReadComponentRef<C>(j, ctx, path, target)) {
        return {};
    }
    return [target](Ref<C>& out, InstantiateContext& ic) {
        Node* n = ic.ResolveNode(target);
        out = n ? Ref<C>(n->GetComponent<C>()) : Ref<C>();
    };
}

template <class C>
requires std::is_base_of_v<Component, C> Applier<std::vector<Ref<C>>> FieldCodec<std::vector<Ref<C>>>::Decode(
    const Json& j, DecodeContext& ctx, const std::string& path, const FieldConstraints& c) {
    if (!j.is_array()) {
        ctx.Error(path, "expected an array, got " + schema_detail::TypeName(j));
        return {};
    }
    std::vector<RefTarget> targets(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ok = schema_detail::ReadComponentRef<C>(j[i], ctx, path + "/" + std::to_string(i), targets[i]) && ok;
    }
    if (ok && c.distinctOtherNodes) {
        ok = schema_detail::CheckDistinctOtherNodes(targets, ctx, path);
    }
    if (!ok) {
        return {};
    }
    return [targets = std::move(targets)](std::vector<Ref<C>>& out, InstantiateContext& ic) {
        out.clear();
        out.reserve(targets.size());
        for (const RefTarget& target : targets) {
            Node* n = ic.ResolveNode(target);
            out.emplace_back(n ? n->GetComponent<C>() : nullptr);
        }
    };
}

}  // namespace th
