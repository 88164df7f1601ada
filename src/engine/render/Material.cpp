/*
 * Ties the designer file keys for shader, texture, colour and emission to the material's fields.
 */
#include "engine/render/Material.h"

#include "engine/core/Schema.h"

namespace th {

void Material::Describe(Schema<Material>& s) {
    s.Field("shader", &Material::shader);
    s.Field("texture", &Material::texture);
    s.Field("color", &Material::color);
    s.Field("emission", &Material::emission);
}

}  // namespace th
