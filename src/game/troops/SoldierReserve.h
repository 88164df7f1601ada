#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"

namespace th {
class Node;
class Scene;
class TemplateRef;
}  // namespace th

namespace game {

/// Soldiers made ahead of need from one template, so that a crowd can grow by a thousand in one frame
/// without copying a template a thousand times in it. Each is built under its crowd's node, woken (its
/// `Awake` has run) and switched off at once: until it is handed out it is not updated, not drawn and
/// not in any list. Handing one out costs a placement and a switch on.
///
/// `Fill` makes a few a frame toward the goal; `Take` hands them out in the order they were made. Once
/// placed and switched on, a soldier taken is as one copied from the template under the same parent and
/// then switched off and on would be.
/// Nothing is allocated once the goal has been reached. Main thread only.
class SoldierReserve {
public:
    /// Soldiers to have ready within `frames` calls of `Fill` (at least `least` a call); soldiers
    /// already made beyond it are kept. Takes the room for them at once.
    void SetGoal(size_t ready, int frames, int least);
    size_t Goal() const { return _goal; }
    /// Soldiers made and not yet handed out (destroyed ones no longer count).
    size_t Ready() const;

    /// Makes soldiers from `soldier` under `parent` while fewer than the goal are ready, as many a call as
    /// the goal asked for. Returns how many were made. A
    /// template that does not give a soldier (empty, or without `People` on its root) stops the reserve
    /// for good: the crowd then copies the template itself and reports what is wrong.
    int Fill(th::Scene& scene, const th::TemplateRef& soldier, th::Node& parent);
    /// The next ready soldier, still switched off, for the caller to place and switch on; null when none.
    th::Node* Take();

private:
    std::vector<th::Ref<th::Node>> _ready;
    size_t _next = 0;  // the first of `_ready` not handed out
    size_t _goal = 0;
    size_t _perFill = 0;
    bool _broken = false;
};

}  // namespace game
