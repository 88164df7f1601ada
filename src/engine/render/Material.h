#pragma once

#include <string>

#include "engine/core/Color.h"

namespace th {

template <class T>
class Schema;

/// How a surface is drawn: a value, copied wherever it goes, so no two renderers ever share one.
/// Written in designer files as an object: {"shader": "standard", "texture": "sand", "color": "#E0C080"}.
struct Material {
    std::string shader = "standard";         ///< shader program name
    std::string texture;                     ///< picture name; empty: the plain colour
    Color color;                             ///< multiplies the texture; alpha < 1 draws blended
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};  ///< light the surface gives off, added after lighting (rgb)

    static void Describe(Schema<Material>& s);

    friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace th
