#pragma once

#include <glm/glm.hpp>

#include "engine/anim/AnimPose.h"
#include "engine/render/Renderer.h"

namespace th {

class Animator;

/// How a figure is posed when drawn. While its animator stands (state "Idle") or walks ("Move"), or
/// it has none, the pose is the renderer's own: an idle bounce in the figure's own phase (so a crowd
/// does not move as one), blended into a walk whose steps advance with the distance the figure is
/// drawn moving (0.5 m a cycle of two steps), so feet never slide and a figure pushed along walks even
/// when nothing told it to. In every other state (jumping, fighting, cheering, dying) it is the
/// animator's pose. Only drawing reads it: the rules never see a pose.
class FigureMotion {
public:
    /// Metres a figure moves per walk cycle (two steps).
    static constexpr float kStrideLength = 0.5f;
    /// The pose to draw at game time `time` (seconds) for a figure whose feet are at `feet` (world),
    /// updating `memo`. Drawn twice at one instant, the second call changes nothing; a jump of more
    /// than 2 m between frames or a pause of more than 0.5 s starts the pacing afresh.
    static AnimPose Pose(const Animator* animator, glm::vec3 feet, float time, Renderer::DrawnMotion& memo);
    /// The idle bounce at `cycle` (1 a full cycle) and the walk at `stride` cycles.
    static AnimPose Idle(float cycle);
    static AnimPose Walk(float stride);
};

}  // namespace th
