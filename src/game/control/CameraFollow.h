#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "game/control/ViewFit.h"

namespace th {
template <class T>
class Schema;
class Text;
}  // namespace th

namespace game {

class BasePlatform;
class CoverPanel;

/// Sits on the main camera and glides after the level's carrier, never turning the camera.
///
/// Framing: when the target is a carrier on a platform (or jumping to one), the camera frames what the
/// next choice is made with: the crowd's platform with its load label, the crowd up to the heads of its
/// highest soldier, and the crowd's count, and every
/// platform it can jump to with its load, gate sign and enemy count (on the boss's platform: the boss
/// with its health, and the 24 soldiers nearest it, or all of a smaller crowd; the rest of a larger one
/// where they fit at the distance those need, so a crowd spread over the arena does not shrink the
/// fight). It
/// keeps its rotation and moves along its own view axis, no nearer than its starting offset (`bossPull` times
/// it at the boss) and no farther than `maxPullBack` times it, to the nearest place at which all of that fits
/// in the safe part of the picture, centred there: the viewport `safeSide` in from each side, between
/// `safeBottom` and `safeTop`, and clear of every UI panel that covers the 3D view (`CoverPanel`: a panel
/// taller than wide narrows the picture from its side, past its inner edge; any other panel in the upper half
/// lowers the top to its lower edge, in the lower half raises the bottom). The two rows beyond the targets
/// (the platforms they lead to and those these lead to, the boss among them) are framed with them, the nearer
/// first, as far as they fit once the camera backs away at most `beyondPullBack` times its offset farther; at
/// the boss, the soldiers not among the nearest where they fit at no greater distance. Otherwise the next
/// choice alone is framed. While the carrier jumps, the goal is already the framing of the landing, so the
/// camera eases from one framing to the next. A target that is no carrier is followed at the plain offset.
///
/// Per level: `Init` (following) → possibly `StopFollow` (frozen) → `Clear` (no target) → `Init` of the
/// next level. Each frame while following, the camera closes the share clamp(5 × scaled frame time,
/// 0, 1) of the distance to its goal: about 1/12 per frame at 60 fps, all of it at 0.2 s frames, none at
/// time scale 0; while something framed lies outside the safe part of the picture as the camera stands,
/// 12 instead of 5, so it catches up before a number is cut. A destroyed target stops the camera where
/// it is.
class CameraFollow : public th::Component {
public:
    /// Following is on.
    bool isOpen = false;
    /// The safe part of the picture, viewport fractions (0 bottom / left, 1 top / right), before the
    /// UI panels take their share.
    float safeTop = 0.97f;
    float safeBottom = 0.06f;
    float safeSide = 0.04f;
    /// Viewport fraction kept between a UI panel and what is framed.
    float panelMargin = 0.015f;
    /// The farthest the camera backs away to frame everything, as a multiple of its offset, >= 1.
    float maxPullBack = 2.2f;
    /// The nearest the camera comes at the boss, as a multiple of its offset, 0.2..1; elsewhere it comes
    /// no nearer than its offset.
    float bossPull = 0.2f;
    /// How much farther than the next choice needs the camera may back away, as a multiple of its
    /// offset, >= 0, to bring the rows beyond the targets into the picture as well.
    float beyondPullBack = 0.5f;

    static void Describe(th::Schema<CameraFollow>& s);

    /// Finds the camera on the same node.
    void Awake() override;
    void Update() override;

    /// Puts the camera at `cameraTran`'s world pose, remembers camera − target as the offset, starts
    /// following, and sets the vertical field of view: 75° on `iPhoneX` screens, 60° on every other.
    /// A null argument is a logged error and changes nothing.
    void Init(th::Node* target, th::Node* cameraTran);
    /// Stops following; the camera stays where it is.
    void StopFollow();
    /// Forgets the target and the offset and stops following.
    void Clear();

    th::Node* Target() const { return target.Get(); }
    const glm::vec3& Offset() const { return offset; }

    /// Where the camera glides to this frame: the framed goal described above.
    glm::vec3 Goal() const;

    /// The viewport's safe part this frame: the fields above, less the covering UI panels.
    ViewFit::Safe SafeArea() const;

private:
    /// The points that must be in the picture, world positions; empty when the target is no carrier.
    void FramePoints(std::vector<glm::vec3>& points) const;
    /// The corners of every shown world label at or below `node`, as drawn facing the camera.
    void AddLabels(const th::Node& node, std::vector<glm::vec3>& points) const;
    void AddPlatform(const BasePlatform& platform, bool target, std::vector<glm::vec3>& points) const;

    mutable std::vector<glm::vec3> _points;
    /// The rows beyond the targets, framed only where they fit with them: the points of row k end at
    /// `_rowEnds[k]`.
    mutable std::vector<glm::vec3> _beyond;
    mutable std::vector<size_t> _rowEnds;
    mutable std::vector<glm::vec3> _wider;
    mutable std::vector<const BasePlatform*> _seen;
    /// At the boss: each living soldier's squared distance from the boss, and where it stands.
    mutable std::vector<std::pair<float, glm::vec3>> _near;
    mutable ViewFit::Lens _lens;
    mutable ViewFit::Safe _safe;
    mutable bool _atBoss = false;
    mutable std::vector<th::Text*> _texts;
    th::Ref<th::Node> target;
    glm::vec3 offset{0.0f};
    th::Ref<th::Camera> _camera;
    /// The scene's covering panels, found at `Init` (the UI outlives levels).
    std::vector<th::Ref<CoverPanel>> _panels;
};

}  // namespace game
