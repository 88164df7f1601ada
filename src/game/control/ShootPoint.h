#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"

namespace th {
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The trajectory dots of the aim arrow: 8 copies of `pointPrefab`, made once at creation beside the
/// arrow (children of the arrow's parent, so they neither turn with it nor follow its active flag),
/// sized 0.9, 0.8, ... 0.2 of the template's scale, and laid out on a straight line from the arrow.
/// Switching the arrow's node on shows them; switching it off hides them.
class ShootPoint : public th::Component {
public:
    /// One dot (designer data).
    th::TemplateRef pointPrefab;
    /// The dots are shown and follow `power` every frame.
    bool isStartUsing = false;
    /// World units: the vector along which the dots are laid out each frame.
    glm::vec3 power{0.0f};

    static void Describe(th::Schema<ShootPoint>& s);

    /// Makes the dots, then switches its own node off (the arrow is hidden until aimed).
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Dot i (0-based) goes to the arrow's world position + `_vecolity` x 0.3 x (i + 1).
    void SetPostionWithVecolity(const glm::vec3& _vecolity);
    /// Switches every dot on, then sets `isStartUsing`.
    void StartUsingPoint();
    /// Switches every dot off, then clears `isStartUsing`.
    void EndUsingPoint();

    const std::vector<th::Ref<th::Node>>& Points() const { return pointTrs; }

private:
    void CreatePoint();

    std::vector<th::Ref<th::Node>> pointTrs;
    int32_t length = 8;
};

}  // namespace game
