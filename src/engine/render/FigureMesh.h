#pragma once

#include "engine/render/MeshData.h"

namespace th {

/// The low-poly people of the game as one mesh each, in the rest pose, feet at y = 0, facing +Z,
/// 0.66 m tall (the soldier's collider). Every vertex names the part it moves with, so the vertex
/// shader poses the whole figure from the six angles of an `AnimPose` and one draw call shows a whole
/// crowd. Parts and their pivots (metres, figure space):
///   0 left leg and 1 right leg, hinged at the hip, y = 0.25;
///   2 torso and 3 head, pitched together about the waist, y = 0.25;
///   4 left arm and 5 right arm, hinged at the shoulder, y = 0.48, then pitched with the torso.
/// Legs, helmet and boots are shades of the instance colour or fixed colours (`Vertex::tint`), the
/// face a fixed skin tone, so one colour per figure tells the teams apart.
class FigureMesh {
public:
    enum class Style {
        Soldier,  ///< helmet and boots; at most 200 triangles
        Boss,     ///< broad shoulders, shoulder plates and horns
        /// The soldier as drawn a few pixels tall: the same parts, pivots and colours, without boots,
        /// in fewer facets; at most 80 triangles.
        SoldierFar,
    };
    static constexpr int kLeftLeg = 0, kRightLeg = 1, kTorso = 2, kHead = 3, kLeftArm = 4, kRightArm = 5;
    static constexpr float kHipHeight = 0.25f;
    static constexpr float kShoulderHeight = 0.48f;

    static MeshData Build(Style style);
};

}  // namespace th
