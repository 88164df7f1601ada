#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"

namespace th {

class Scene;
class Camera;
class Renderer;
struct AnimPose;

/// Draws the 3D part of a scene through one camera: every active and enabled MeshRenderer and
/// SkinnedMeshRenderer in its material colour, lit by one directional light plus the ambient light of
/// `RenderSettings`, fogged as `RenderSettings` says. Opaque surfaces first, then blended ones (colour
/// alpha < 1) from far to near. Mesh names that are not built-in shapes are drawn as a small figure
/// (body, head, arms, legs) posed by the node's Animator, so soldiers and the boss read as people.
/// Planes whose material names the picture "ripple" or "arrow" are cut to that shape. Playing particle
/// effects are drawn as small cubes. Needs a current GL context for its whole life.
class GlSceneRenderer {
public:
    /// A word to write over the 3D picture: the value of a gate sign, whose picture ("sign_add5",
    /// "sign_sub8", "sign_mul2", "sign_div2") is not a file we load.
    struct Label {
        glm::vec2 screen{0.0f};    ///< pixels, bottom left origin
        float pixelHeight = 0.0f;  ///< the sign's height on screen
        std::string text;
    };

    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    /// Clears (when the camera clears) and draws `scene` as `camera` sees it, into the bound framebuffer.
    void Draw(const Scene& scene, const Camera& camera);
    /// The signs seen in the last `Draw`, far to near.
    const std::vector<Label>& Labels() const { return labels_; }

private:
    struct Item {
        const GlMesh* mesh = nullptr;
        glm::mat4 model{1.0f};
        Color color;
        glm::vec3 emission{0.0f};
        float depth = 0.0f;  ///< distance from the camera, for sorting blended items
        int pattern = 0;     ///< 0 the whole surface, 1 a ring ("ripple"), 2 an arrow ("arrow"); planes only
    };

    void Collect(const Scene& scene, const glm::vec3& eye);
    void AddRenderer(Renderer& renderer, bool skinned, const glm::vec3& eye);
    void AddFigure(const glm::mat4& model, const AnimPose& pose, const Color& color,
                   const glm::vec3& emission, const glm::vec3& eye);
    void AddParticles(const Scene& scene, const glm::vec3& eye);
    void Push(const GlMesh* mesh, const glm::mat4& model, const Color& color, const glm::vec3& emission,
              const glm::vec3& eye, int pattern = 0);
    void DrawItems(const std::vector<Item>& items);
    /// Colours a sign plane by its operation and records its label; false when `texture` is no sign.
    bool AddSign(const std::string& texture, const glm::mat4& model, Color& color);

    GlProgram program_;
    std::unique_ptr<GlMesh> cube_, cylinder_, sphere_, capsule_, plane_;
    std::vector<Item> opaque_;
    std::vector<Item> blended_;
    std::vector<Label> labels_;
    const Camera* camera_ = nullptr;  ///< the camera of the `Draw` under way
};

}  // namespace th
