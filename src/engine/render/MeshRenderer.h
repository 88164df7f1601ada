#pragma once

#include <string>
#include <string_view>

#include "engine/render/Renderer.h"

namespace th {

/// Draws one mesh with this renderer's material at its node's world placement.
class MeshRenderer : public Renderer {
public:
    /// A built-in shape ("cube", "cylinder", "capsule", "sphere", "plane"; each 1 m across, centred on the
    /// node, the plane facing +Y) or a mesh file relative to the assets folder ("meshes/boss.obj").
    std::string mesh = "cube";

    static void Describe(Schema<MeshRenderer>& s);
    /// True for the names of the built-in shapes.
    static bool IsBuiltinMesh(std::string_view name);
};

}  // namespace th
