#pragma once

#include <string>

#include "engine/render/Renderer.h"

namespace th {

/// Draws a mesh deformed by a rig; the node's animator poses the rig.
class SkinnedMeshRenderer : public Renderer {
public:
    std::string mesh = "capsule";  ///< as `MeshRenderer::mesh`
    std::string rig;               ///< rig name; empty: drawn unposed

    static void Describe(Schema<SkinnedMeshRenderer>& s);
};

}  // namespace th
