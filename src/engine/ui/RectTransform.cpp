/*
 * Computes UI rectangles and their screen matrices by walking up the node tree to the nearest
 * canvas, or to the root, and laying nodes out on the way back down. Place does that walk, and
 * ApplyLayout fits one node into its parent's rectangle and writes the result to the node's
 * Transform. The synced fields remember what the last layout wrote, so that a later move made
 * elsewhere is added to anchoredPosition. Queries from the screen back to local space solve a 2 x
 * 2 system with cross products.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/ui/Canvas.h"

namespace th {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

void RectTransform::Describe(Schema<RectTransform>& s) {
    s.Field("anchorMin", &RectTransform::anchorMin).Min(0).Max(1);
    s.Field("anchorMax", &RectTransform::anchorMax).Min(0).Max(1);
    s.Field("pivot", &RectTransform::pivot).Min(0).Max(1);
    s.Field("anchoredPosition", &RectTransform::anchoredPosition).Unit("canvas units");
    s.Field("sizeDelta", &RectTransform::sizeDelta).Unit("canvas units");
}

RectTransform::Placement RectTransform::Place(Node& node) {
    if (const Canvas* canvas = node.GetComponent<Canvas>()) {
        const glm::vec2 size = canvas->Size();
        const RectTransform* own = node.GetComponent<RectTransform>();
        const glm::vec2 pivot = own ? own->pivot : glm::vec2(0.5f);
        Placement p;
        p.rect = {-size * pivot, size * (1.0f - pivot)};
        // Applied right to left: shift the rectangle so that its bottom left is at zero, scale
        // canvas units to pixels, then move to the canvas origin. With size 800 x 600 and pivot
        // 0.5, local (-400, -300) lands exactly on Origin().
        p.toScreen = glm::translate(glm::mat4(1.0f), glm::vec3(canvas->Origin(), 0.0f)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(canvas->ScaleFactor())) *
                     glm::translate(glm::mat4(1.0f), glm::vec3(size * pivot, 0.0f));
        return p;
    }
    Node* parent = node.Parent();
    Placement p = parent ? Place(*parent) : Placement{};
    if (auto* own = node.GetComponent<RectTransform>()) {
        p.rect = own->ApplyLayout(p.rect);
    } else {
        p.rect = Rect{};
    }
    // After ApplyLayout, so that the local matrix holds the pivot's new place.
    p.toScreen = p.toScreen * node.GetTransform().LocalMatrix();
    return p;
}

// For a parent spanning 0..200 in x, anchors 0.25 and 0.75 and pivot 0.5, low is 50, high is 150
// and the result is 100.
glm::vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 low = parentRect.min + anchorMin * parentSize;
    const glm::vec2 high = parentRect.min + anchorMax * parentSize;
    return low + (high - low) * pivot;
}

Rect RectTransform::ApplyLayout(const Rect& parentRect) {
    Transform& t = GetTransform();
    const glm::vec3 local = t.LocalPosition();
    // The first layout has no earlier position to measure a move from. If the version changed but
    // x and y did not, the difference is zero and anchoredPosition stays as it is.
    if (synced_ && t.Version() != syncedVersion_) {
        // Moved by other code since the last layout: keep that move.
        anchoredPosition += glm::vec2(local) - syncedPosition_;
    }
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    const glm::vec2 position = AnchorReference(parentRect) + anchoredPosition;
    if (local.x != position.x || local.y != position.y) {
        t.SetLocalPosition({position, local.z});
    }
    synced_ = true;
    // Read after the write above, so that layout's own change is not taken for a move by other
    // code next time.
    syncedVersion_ = t.Version();
    syncedPosition_ = position;
    // The pivot is the local origin: a width of 100 with pivot 0.25 spans -25..75.
    return {-pivot * size, (1.0f - pivot) * size};
}

void RectTransform::UpdateLayout() {
    Place(GetNode());
}

Rect RectTransform::GetRect() {
    return Place(GetNode()).rect;
}

glm::mat4 RectTransform::LocalToScreenMatrix() {
    return Place(GetNode()).toScreen;
}

void RectTransform::GetWorldCorners(std::array<glm::vec2, 4>& corners) {
    const Placement p = Place(GetNode());
    const glm::vec2 local[4] = {
        p.rect.min, {p.rect.min.x, p.rect.max.y}, p.rect.max, {p.rect.max.x, p.rect.min.y}};
    for (size_t i = 0; i < 4; ++i) {
        corners[i] = glm::vec2(p.toScreen * glm::vec4(local[i], 0.0f, 1.0f));
    }
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) {
    std::array<glm::vec2, 4> c;
    GetWorldCorners(c);
    // The drawn rectangle is a parallelogram: origin at the bottom left corner, edges towards the
    // bottom right and the top left. Solve screen = origin + a * right + b * up.
    const glm::vec2 right = c[3] - c[0];
    const glm::vec2 up = c[1] - c[0];
    const float det = Cross(right, up);
    const float extent = glm::length(right) * glm::length(up);
    // Compared with the edge lengths, so a small rectangle is not rejected for its size alone. The
    // negated form also returns false for zero-length edges and NaN, before det is divided by.
    if (!(std::fabs(det) > extent * 1e-6f)) {
        return false;
    }
    const glm::vec2 d = screen - c[0];
    // Crossing d with one edge cancels that edge's share, which leaves the fraction along the
    // other; both fractions are within 0..1 inside the parallelogram.
    const float a = Cross(d, up) / det;
    const float b = Cross(right, d) / det;
    return a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f;
}

bool RectTransform::ScreenToPlane(const glm::mat4& toScreen, glm::vec2 screen, glm::vec2& local) {
    // The node's plane z = 0 maps to the screen through the upper-left 2 x 2 block and the translation.
    const glm::vec2 ex(toScreen[0]);
    const glm::vec2 ey(toScreen[1]);
    const glm::vec2 origin(toScreen[3]);
    const float det = Cross(ex, ey);
    if (!(std::fabs(det) > glm::length(ex) * glm::length(ey) * 1e-6f)) {
        return false;
    }
    const glm::vec2 d = screen - origin;
    local = {Cross(d, ey) / det, Cross(ex, d) / det};
    return true;
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) {
    return ScreenToPlane(Place(GetNode()).toScreen, screen, local);
}

bool RectTransform::AnchoredPositionForScreenPoint(glm::vec2 screen, glm::vec2& anchored) {
    Node* parent = GetNode().Parent();
    const Placement p = parent ? Place(*parent) : Placement{};
    glm::vec2 local;
    if (!ScreenToPlane(p.toScreen, screen, local)) {
        return false;
    }
    // Lay out once more so that a pending move of the Transform is folded into anchoredPosition first.
    ApplyLayout(p.rect);
    // Reverses the sum in ApplyLayout, where position is the anchor reference plus
    // anchoredPosition. The point is in the parent's local space, as the reference is.
    anchored = local - AnchorReference(p.rect);
    return true;
}

}  // namespace th
