#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

/// Where a perspective camera of fixed rotation must stand for a set of world points to fill a safe
/// part of its picture as closely as possible.
///
/// The camera moves from `anchor` along its own axes only: along its view axis (nearer or farther,
/// within the limits given) and across it, so the picture never turns. The nearest place along the view
/// axis at which all points fit is taken (the view backs away only as far as it must); from side to side
/// the points are centred in the safe part, and of the room to spare up and down the share `above` goes
/// above them (by default four fifths, where what lies ahead is seen). When they cannot fit within the
/// limits, the farthest place is taken, centred as well as it can be.
///
/// The camera looks along its local +z, with +x right and +y up in the picture (as `th::Camera`).
class ViewFit {
public:
    struct Lens {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfViewDegrees = 60.0f;  ///< vertical, (0, 180)
        float aspect = 1.0f;               ///< width / height, > 0
        float nearClip = 0.3f;             ///< metres, > 0
    };
    /// The safe part of the picture, viewport fractions (0 bottom / left, 1 top / right); left < right
    /// and bottom < top, each containing the middle of the picture.
    struct Safe {
        float left = 0.0f, right = 1.0f, bottom = 0.0f, top = 1.0f;
    };

    /// `nearest` >= 0 and `farthest` >= 0: how far the camera may move from `anchor` toward the scene
    /// and away from it along its view axis, metres; `above` in 0..1. `points` must not be empty.
    /// True when every point lies in the safe part of the picture of the camera at `position`.
    static bool Fits(const std::vector<glm::vec3>& points, const Lens& lens, const Safe& safe,
                     const glm::vec3& position);
    static glm::vec3 Solve(const std::vector<glm::vec3>& points, const Lens& lens, const Safe& safe,
                           const glm::vec3& anchor, float nearest, float farthest, float above = 0.8f);
};

}  // namespace game
