#pragma once

#include <string>
#include <utility>

#include "engine/core/Schema.h"

namespace game {

/// A designer-visible value that designers may not set: the game computes it at run time. Declared as
/// a field of the component's schema like any other, so it is listed with the component's fields, but
/// a designer file that gives it a value is refused with "read-only: set by the game at run time". The
/// member reads and writes as the plain value it wraps.
///
///     ReadOnlyAttribute<int32_t> loaded;  // in the class
///     s.Field("loaded", &Raft::loaded);   // in Describe
template <class V>
class ReadOnlyAttribute {
public:
    ReadOnlyAttribute() = default;
    ReadOnlyAttribute(V value) : value_(std::move(value)) {}
    ReadOnlyAttribute& operator=(V value) {
        value_ = std::move(value);
        return *this;
    }

    const V& Get() const { return value_; }
    operator const V&() const { return value_; }

private:
    V value_{};
};

}  // namespace game

namespace th {

template <class V>
struct FieldCodec<game::ReadOnlyAttribute<V>> {
    static Applier<game::ReadOnlyAttribute<V>> Decode(const Json&, DecodeContext& ctx,
                                                      const std::string& path, const FieldConstraints&) {
        ctx.Error(path, "read-only: set by the game at run time");
        return {};
    }
};

}  // namespace th
