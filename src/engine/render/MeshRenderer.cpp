/*
 * Describes the mesh name ahead of the fields that renderers share, and tells built-in shapes from
 * other names by exact, case-sensitive comparison.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Schema.h"

namespace th {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Field("mesh", &MeshRenderer::mesh).Doc("cube, cylinder, capsule, sphere, plane or a mesh file");
    DescribeRenderer(s);
}

bool MeshRenderer::IsBuiltinMesh(std::string_view name) {
    return name == "cube" || name == "cylinder" || name == "capsule" || name == "sphere" || name == "plane";
}

}  // namespace th
