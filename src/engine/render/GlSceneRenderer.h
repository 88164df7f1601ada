#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/EdgeTiles.h"
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/SceneShader.h"
#include "engine/ui/RichText.h"

namespace th {

class Scene;
class Camera;
class Renderer;
class Text;
class Canvas;
class Highlight;
class MeshRenderer;
class SkinnedMeshRenderer;
class ParticleEffect;
class Node;
class Component;
class Animator;
struct AnimPose;

/// Draws the 3D part of a scene through one camera, instanced: every copy of one mesh in one draw
/// call, so the number of draw calls does not grow with the crowd. Every active and enabled
/// MeshRenderer and SkinnedMeshRenderer is drawn in its material colour, lit by one directional light,
/// the sky and the ambient light of `RenderSettings`, fogged as `RenderSettings` says; opaque
/// surfaces first, then blended ones (colour alpha < 1) from far to near.
///
/// Mesh names that are not built-in shapes are low-poly people (`FigureMesh`; "boss" the boss's
/// figure) posed by the node's Animator. Materials with shader "water" are an opaque bending grid of
/// waves;
/// texture "diamond" on a sphere is a cut gem; planes with texture "ripple" or "arrow" are cut to that
/// shape, and arrows are drawn over everything else in the 3D view (the aim arrow lies under the
/// crowd it points for). Playing particle effects are small balls, or tumbling paper chips when their colours
/// spread (confetti); a MeshRenderer with material shader "particle" names an effect's particles and is not
/// drawn itself. Every figure that casts shadows has a soft blob shadow at its feet, and is posed by
/// `FigureMotion`. Nodes under a switched-on Highlight get
/// an outline of its colour and width around their solid shapes (a stencil pass).
///
/// Texts outside any canvas (labels in the world: loads, counts, gate signs) are handed to the UI pass
/// as `Label`s, so they are drawn facing the camera at full resolution, over the 3D picture.
/// Needs a current GL context for its whole life. A steady frame allocates nothing.
class GlSceneRenderer {
public:
    /// A text in the world to write over the 3D picture, centred on a point, its lines stacked.
    struct Label {
        glm::vec2 screen{0.0f};                      ///< `Screen` pixels, bottom left origin
        float pixelHeight = 0.0f;                    ///< height of a line of text on screen
        float depth = 0.0f;                          ///< metres from the camera, for drawing far to near
        const std::vector<TextRun>* runs = nullptr;  ///< the Text's runs, each in its colour; never null
    };

    /// Metres a canvas unit (a font size unit) of a Text outside any canvas measures, times the node's
    /// world scale along Y: a font size of 40 makes a line 0.8 m tall.
    static constexpr float kWorldTextUnit = 0.02f;

    struct Stats {
        int drawCalls = 0;
        size_t triangles = 0;
        size_t instances = 0;
    };

    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    /// Clears (when the camera clears) and draws `scene` as `camera` sees it into the bound
    /// framebuffer and viewport, which may be smaller than `Screen` (a resolution scale); the bound
    /// framebuffer must have a stencil buffer for outlines. Labels are placed in `Screen` pixels.
    void Draw(const Scene& scene, const Camera& camera);
    /// The labels seen in the last `Draw`, far to near.
    std::span<const Label> Labels() const { return {labels_.data(), labelCount_}; }
    /// Where the last `Draw` may have hard edges, in the viewport's pixels: every solid shape's
    /// bounds with two pixels to spare. Not open water, soft shadows or ripples.
    std::span<const EdgeTiles::Rect> EdgeRuns() const { return edgeRuns_; }
    /// The rest of the viewport: where the last `Draw` drew no solid shape.
    std::span<const EdgeTiles::Rect> PlainRuns() const { return plainRuns_; }
    const Stats& LastStats() const { return stats_; }
    /// The canvases on the scene's active nodes, in the order of a depth-first walk, as the last
    /// `Draw` found them while looking for what to draw; null when it did not look (no usable shader).
    /// Valid until the scene next changes: read it in the same frame.
    const std::vector<Canvas*>* Canvases() const { return canvasesFound_ ? &canvases_ : nullptr; }

private:
    /// What is drawn: a mesh with one pattern's program. Ripple and arrow planes share the plane mesh.
    enum MeshKind {
        kCube,
        kCylinder,
        kSphere,
        kCapsule,
        kPlane,
        kRipple,
        kArrow,
        kGem,
        kWaterGrid,
        kBall,
        kSoldier,
        kBoss,
        kSoldierFar,
        kShadow,
        kMeshKinds
    };
    enum Pass { kOpaque, kShadows, kBlended, kOverlay, kMask, kOutline };
    struct Item {
        int mesh = kCube;
        float depth = 0.0f;  ///< distance from the camera, for sorting blended items
        uint32_t order = 0;  ///< collection order: ties keep it, so the picture never flickers
        GlInstance instance;
    };
    struct Batch {
        int mesh;
        Pass pass;
        size_t first, count;
    };

    /// What the renderer looks for in a component, by its dynamic type.
    enum Role : uint8_t {
        kIgnored,
        kMeshRole,
        kSkinnedRole,
        kEffectRole,
        kHighlightRole,
        kTextRole,
        kCanvasRole,
        kAnimatorRole
    };
    struct KnownType {
        const std::type_info* type = nullptr;  ///< null: a free slot
        Role role = kIgnored;
    };
    /// Slots of the table of known types (a power of two), far more than a game has types of component.
    static constexpr size_t kKnownTypeSlots = 256;

    void Collect(const Scene& scene);
    /// Sorts the components under `node` (active nodes only, depth first, in order) into the lists
    /// `Collect` draws from: one walk of the scene instead of one per kind of component.
    void Gather(const Node& node);
    /// The role of `component`'s type, worked out once per type and then looked up.
    Role RoleOf(const Component& component);
    static Role Classify(const Component& component);
    const Animator* AnimatorOf(const Renderer& renderer);
    void AddRenderer(const Renderer& renderer, const std::string& meshName);
    void AddHighlight(const Highlight& highlight);
    void AddParticles(const ParticleEffect& effect);
    void AddWorldText(Text& text);
    /// False when a figure drawn with `model` lies wholly outside the view.
    bool FigureInView(const glm::mat4& model) const;
    /// The blob shadow under a figure drawn as `figure`.
    void AddShadow(const GlInstance& figure);
    /// What a renderer is drawn as.
    static int Kind(const Renderer& renderer, const std::string& meshName);
    GlInstance Instance(const Renderer& renderer, const std::string& meshName);
    void Push(int mesh, const GlInstance& instance);
    /// Marks where a `mesh` drawn with `model` may show on screen, grown by `marginPixels`.
    void MarkEdges(int mesh, const glm::mat4& model, float marginPixels);
    void BuildBatches();
    void Upload();
    void DrawBatches(Pass pass, int mode);

    std::array<std::unique_ptr<GlProgram>, SceneShader::kPatterns> programs_;  ///< by pattern
    std::array<GLint, SceneShader::kPatterns> modeUniforms_{};
    std::vector<std::unique_ptr<GlMesh>> ownedMeshes_;
    std::array<const GlMesh*, kMeshKinds> meshes_{};
    std::array<int, kMeshKinds> patterns_{};         ///< the program of each kind
    std::array<glm::vec3, kMeshKinds> boundsMin_{};  ///< a box that holds each kind, metres
    std::array<glm::vec3, kMeshKinds> boundsMax_{};
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;      ///< instances the GL buffer holds
    GLuint frameBuffer_ = 0;           ///< the uniform buffer of `SceneFrameBlock`
    bool softwareRasteriser_ = false;  ///< the context draws on the CPU

    std::array<std::vector<GlInstance>, kMeshKinds> opaque_;
    std::vector<GlInstance> shadows_;
    std::vector<Item> blended_;
    std::vector<Item> outlined_;
    std::vector<GlInstance> staging_;
    std::vector<Batch> batches_;
    std::vector<Label> labels_;
    size_t labelCount_ = 0;  ///< labels_ only grows; this many are in use
    EdgeTiles edges_;
    std::span<const EdgeTiles::Rect> edgeRuns_;
    std::span<const EdgeTiles::Rect> plainRuns_;
    glm::vec2 viewportSize_{1.0f};  ///< of the `Draw` under way, pixels
    float outlineWidth_ = 0.0f;
    Stats stats_;

    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<SkinnedMeshRenderer*> skinnedRenderers_;
    std::vector<ParticleEffect*> effects_;
    std::vector<Highlight*> highlights_;
    std::vector<Text*> texts_;
    std::vector<Canvas*> canvases_;
    bool canvasesFound_ = false;
    /// Open addressing by the address of the type's `type_info`: a look-up costs the same however many
    /// types there are. Fixed in size, so a type first seen mid-play allocates nothing.
    std::array<KnownType, kKnownTypeSlots> knownTypes_{};
    std::vector<MeshRenderer*> highlightMeshes_;
    std::vector<SkinnedMeshRenderer*> highlightSkinned_;

    const Camera* camera_ = nullptr;  ///< the camera of the `Draw` under way
    float pixelsPerMetre_ = 0.0f;     ///< on screen, of an upright metre 1 m from the camera
    glm::mat4 viewProjection_{1.0f};  ///< of the `Draw` under way
    glm::vec2 cullScale_{1.0f};       ///< the projection's x and y scales, for view tests of spheres
    glm::vec3 eye_{0.0f};
    float time_ = 0.0f;  ///< game seconds, wrapped hourly to keep float precision
    uint32_t order_ = 0;
};

}  // namespace th
