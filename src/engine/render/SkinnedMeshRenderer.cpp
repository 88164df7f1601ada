/*
 * Describes the mesh and rig names first, then the fields that renderers share.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Schema.h"

namespace th {

void SkinnedMeshRenderer::Describe(Schema<SkinnedMeshRenderer>& s) {
    s.Field("mesh", &SkinnedMeshRenderer::mesh);
    s.Field("rig", &SkinnedMeshRenderer::rig);
    DescribeRenderer(s);
}

}  // namespace th
