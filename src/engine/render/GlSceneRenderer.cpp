#include "engine/render/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureMesh.h"
#include "engine/render/FigureMotion.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleMotion.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneShader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace th {
namespace {

/// Light from above, a little from the camera's side of the level (the camera looks along +Z).
const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.35f, 1.0f, -0.45f));
/// A figure's height, metres, before its node's scale.
constexpr float kFigureHeight = 0.66f;
/// Soldiers drawn shorter than this many pixels use the low-detail figure.
constexpr float kNearFigurePixels = 40.0f;
/// On a software rasteriser, opaque figures are flushed to its threads in runs of this many.
constexpr size_t kFlushedFigures = 400;
/// Daylight from the sky, on surfaces by how much they face up.
const glm::vec3 kSkyLight(0.16f, 0.18f, 0.22f);

void Copy4(float* out, float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

glm::vec4 Vec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

GlSceneRenderer::GlSceneRenderer() {
    for (int pattern = 0; pattern < SceneShader::kPatterns; ++pattern) {
        const std::string vertex = SceneShader::Source(SceneShader::kVertex, pattern);
        const std::string fragment = SceneShader::Source(SceneShader::kFragment, pattern);
        auto& program = programs_[static_cast<size_t>(pattern)];
        program = std::make_unique<GlProgram>(vertex.c_str(), fragment.c_str(),
                                              "standard/" + std::to_string(pattern));
        program->BindUniformBlock("Frame", SceneShader::kFrameBinding);
        modeUniforms_[static_cast<size_t>(pattern)] = program->Uniform("uMode");
    }
    auto own = [this](int kind, MeshData data, int pattern) {
        glm::vec3 lo = data.BoundsMin(), hi = data.BoundsMax();
        if (kind == kSoldier || kind == kSoldierFar || kind == kBoss) {
            // A posed figure swings its limbs and lifts off its feet: room for that.
            const glm::vec3 grow = 0.3f * (hi - lo);
            lo -= grow;
            hi += grow;
        }
        boundsMin_[static_cast<size_t>(kind)] = lo;
        boundsMax_[static_cast<size_t>(kind)] = hi;
        ownedMeshes_.push_back(std::make_unique<GlMesh>(data));
        meshes_[static_cast<size_t>(kind)] = ownedMeshes_.back().get();
        patterns_[static_cast<size_t>(kind)] = pattern;
    };
    own(kCube, MeshData::Cube(), SceneShader::kSurface);
    own(kCylinder, MeshData::Cylinder(), SceneShader::kSurface);
    own(kSphere, MeshData::Sphere(), SceneShader::kSurface);
    own(kCapsule, MeshData::Capsule(), SceneShader::kSurface);
    own(kPlane, MeshData::Plane(), SceneShader::kSurface);
    own(kGem, MeshData::Gem(), SceneShader::kGem);
    own(kWaterGrid, MeshData::Grid(40), SceneShader::kWater);
    own(kBall, MeshData::Ball(), SceneShader::kSurface);
    own(kSoldier, FigureMesh::Build(FigureMesh::Style::Soldier), SceneShader::kSurface);
    own(kBoss, FigureMesh::Build(FigureMesh::Style::Boss), SceneShader::kSurface);
    own(kSoldierFar, FigureMesh::Build(FigureMesh::Style::SoldierFar), SceneShader::kSurface);
    meshes_[kRipple] = meshes_[kArrow] = meshes_[kShadow] = meshes_[kPlane];
    boundsMin_[kRipple] = boundsMin_[kArrow] = boundsMin_[kShadow] = boundsMin_[kPlane];
    boundsMax_[kRipple] = boundsMax_[kArrow] = boundsMax_[kShadow] = boundsMax_[kPlane];
    patterns_[kShadow] = SceneShader::kShadow;
    patterns_[kRipple] = SceneShader::kRipple;
    patterns_[kArrow] = SceneShader::kArrow;
    softwareRasteriser_ = GlRenderer::SoftwareRasteriser();
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &frameBuffer_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(SceneFrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

GlSceneRenderer::~GlSceneRenderer() {
    glDeleteBuffers(1, &frameBuffer_);
    glDeleteBuffers(1, &instanceBuffer_);
}

void GlSceneRenderer::Draw(const Scene& scene, const Camera& camera) {
    stats_ = {};
    if (camera.clearColor) {
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    labelCount_ = 0;
    edgeRuns_ = plainRuns_ = {};
    canvasesFound_ = false;
    for (const auto& program : programs_) {
        if (!program->Valid()) {
            return;
        }
    }
    eye_ = camera.GetTransform().Position();
    camera_ = &camera;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    pixelsPerMetre_ = 0.5f * static_cast<float>(viewport[3]) * camera.ProjectionMatrix()[1][1];
    viewProjection_ = camera.ProjectionMatrix() * camera.ViewMatrix();
    cullScale_ = {std::abs(camera.ProjectionMatrix()[0][0]), std::abs(camera.ProjectionMatrix()[1][1])};
    viewportSize_ = {static_cast<float>(std::max(1, viewport[2])),
                     static_cast<float>(std::max(1, viewport[3]))};
    edges_.Reset(viewport[2], viewport[3]);
    time_ = static_cast<float>(std::fmod(scene.GetTime().Now(), 3600.0));
    Collect(scene);
    edgeRuns_ = edges_.Runs(true);
    plainRuns_ = edges_.Runs(false);
    camera_ = nullptr;
    BuildBatches();
    Upload();

    // Per-frame values, once, in the uniform block.
    const RenderSettings& settings = RenderSettings::Current();
    SceneFrameBlock frame{};
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    std::copy_n(glm::value_ptr(viewProjection), 16, frame.viewProjection);
    Copy4(frame.eye, eye_.x, eye_.y, eye_.z, time_);
    Copy4(frame.light, kLightDirection.x, kLightDirection.y, kLightDirection.z, 0.0f);
    Copy4(frame.ambient, settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b, 0.0f);
    Copy4(frame.sky, kSkyLight.x, kSkyLight.y, kSkyLight.z, 0.0f);
    Copy4(frame.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b,
          settings.fog ? static_cast<float>(settings.fogMode) + 1.0f : 0.0f);
    Copy4(frame.fogParams, settings.fogStart, settings.fogEnd, settings.fogDensity, 0.0f);
    Copy4(frame.viewport, static_cast<float>(viewport[2]), static_cast<float>(viewport[3]),
          // At least 2.5 pixels: a thinner line is lost on a small window.
          std::max(2.5f, outlineWidth_ * static_cast<float>(viewport[3]) / 1334.0f), 0.0f);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(SceneFrameBlock), &frame);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, SceneShader::kFrameBinding, frameBuffer_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Meshes are wound counter-clockwise about their outward normals by the right-hand rule, and the
    // world is left-handed (the view looks along +Z): on screen their outsides turn clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(kOpaque, 0);

    // Blended surfaces far to near, testing depth but not writing it, so they never hide each other.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!shadows_.empty()) {
        // Each pixel darkened once however many shadows overlap there: a packed crowd casts one even
        // shade, not a blotch per soldier. The outline below marks 1 and draws where the stencil is
        // not 1, so the 2s left here need no clearing.
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_NOTEQUAL, 2, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        DrawBatches(kShadows, 0);
        glDisable(GL_STENCIL_TEST);
    }
    DrawBatches(kBlended, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    DrawBatches(kOverlay, 0);
    glEnable(GL_DEPTH_TEST);

    if (!outlined_.empty()) {
        // The outline: mark the silhouette in the stencil, then draw the grown silhouette outside it,
        // over everything, so the target reads even behind what stands on it.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawBatches(kMask, 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        DrawBatches(kOutline, 2);
        glDisable(GL_STENCIL_TEST);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glUseProgram(0);
}

void GlSceneRenderer::Collect(const Scene& scene) {
    for (auto& list : opaque_) {
        list.clear();
    }
    shadows_.clear();
    blended_.clear();
    outlined_.clear();
    order_ = 0;
    outlineWidth_ = 0.0f;

    meshRenderers_.clear();
    skinnedRenderers_.clear();
    effects_.clear();
    highlights_.clear();
    texts_.clear();
    canvases_.clear();
    for (const Node* root : scene.Roots()) {
        Gather(*root);
    }
    canvasesFound_ = true;
    for (const MeshRenderer* r : meshRenderers_) {
        if (r->IsActiveAndEnabled()) {
            AddRenderer(*r, r->mesh);
        }
    }
    for (const SkinnedMeshRenderer* r : skinnedRenderers_) {
        if (r->IsActiveAndEnabled()) {
            AddRenderer(*r, r->mesh);
        }
    }
    for (const ParticleEffect* effect : effects_) {
        // An effect on a canvas is the UI's to draw.
        if (effect->IsActiveAndEnabled() && effect->IsPlaying() && !Canvas::Of(effect->GetNode())) {
            AddParticles(*effect);
        }
    }
    for (const Highlight* highlight : highlights_) {
        if (highlight->IsActiveAndEnabled() && highlight->IsOn()) {
            AddHighlight(*highlight);
        }
    }
    for (Text* text : texts_) {
        if (text->IsActiveAndEnabled() && !Canvas::Of(text->GetNode())) {
            AddWorldText(*text);
        }
    }
    std::sort(labels_.begin(), labels_.begin() + static_cast<ptrdiff_t>(labelCount_),
              [](const Label& a, const Label& b) { return a.depth > b.depth; });
}

void GlSceneRenderer::Gather(const Node& node) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    for (const auto& owned : node.Components()) {
        Component* c = owned.get();
        switch (RoleOf(*c)) {
            case kMeshRole:
                meshRenderers_.push_back(static_cast<MeshRenderer*>(c));
                break;
            case kSkinnedRole:
                skinnedRenderers_.push_back(static_cast<SkinnedMeshRenderer*>(c));
                break;
            case kEffectRole:
                effects_.push_back(static_cast<ParticleEffect*>(c));
                break;
            case kHighlightRole:
                highlights_.push_back(static_cast<Highlight*>(c));
                break;
            case kTextRole:
                texts_.push_back(static_cast<Text*>(c));
                break;
            case kCanvasRole:
                canvases_.push_back(static_cast<Canvas*>(c));
                break;
            default:
                break;
        }
    }
    for (const Transform* child : node.GetTransform().Children()) {
        Gather(child->GetNode());
    }
}

GlSceneRenderer::Role GlSceneRenderer::RoleOf(const Component& component) {
    // A crowd is thousands of components of a handful of types: a cast per component and kind of
    // component would cost the drawing thread more than the crowd's matrices, and so would a search
    // through every type seen. The same dynamic type always has the same role, so the casts run once
    // per type (a type seen through two shared objects may be learnt twice, which is harmless).
    const std::type_info* type = &typeid(component);
    constexpr size_t mask = kKnownTypeSlots - 1;
    size_t slot =
        static_cast<size_t>((reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 56) & mask;
    for (size_t probe = 0; probe < kKnownTypeSlots; ++probe, slot = (slot + 1) & mask) {
        KnownType& known = knownTypes_[slot];
        if (known.type == type) {
            return known.role;
        }
        if (!known.type) {
            known = {type, Classify(component)};
            return known.role;
        }
    }
    return Classify(component);
}

GlSceneRenderer::Role GlSceneRenderer::Classify(const Component& component) {
    const Component* c = &component;
    return dynamic_cast<const MeshRenderer*>(c)          ? kMeshRole
           : dynamic_cast<const SkinnedMeshRenderer*>(c) ? kSkinnedRole
           : dynamic_cast<const ParticleEffect*>(c)      ? kEffectRole
           : dynamic_cast<const Highlight*>(c)           ? kHighlightRole
           : dynamic_cast<const Text*>(c)                ? kTextRole
           : dynamic_cast<const Canvas*>(c)              ? kCanvasRole
           : dynamic_cast<const Animator*>(c)            ? kAnimatorRole
                                                         : kIgnored;
}

const Animator* GlSceneRenderer::AnimatorOf(const Renderer& renderer) {
    for (const auto& owned : renderer.GetNode().Components()) {
        if (RoleOf(*owned) == kAnimatorRole) {
            return static_cast<const Animator*>(owned.get());
        }
    }
    return nullptr;
}

int GlSceneRenderer::Kind(const Renderer& renderer, const std::string& name) {
    const Material& material = renderer.material;
    if (name == "plane") {
        return material.shader == "water"     ? kWaterGrid
               : material.texture == "ripple" ? kRipple
               : material.texture == "arrow"  ? kArrow
                                              : kPlane;
    }
    if (name == "sphere") {
        return material.texture == "diamond" ? kGem : kSphere;
    }
    if (name == "cube") {
        return kCube;
    }
    if (name == "cylinder") {
        return kCylinder;
    }
    if (name == "capsule") {
        return kCapsule;
    }
    return name == "boss" ? kBoss : kSoldier;
}

GlInstance GlSceneRenderer::Instance(const Renderer& renderer, const std::string& name) {
    GlInstance instance;
    instance.model = renderer.GetTransform().LocalToWorld();
    instance.color = Vec(renderer.material.color);
    const Color& e = renderer.material.emission;
    instance.emission = {e.r, e.g, e.b, 0.0f};
    if (!MeshRenderer::IsBuiltinMesh(name)) {
        const AnimPose pose = FigureMotion::Pose(AnimatorOf(renderer), glm::vec3(instance.model[3]), time_,
                                                 renderer.drawnMotion);
        // Legs and arms swing forward (+Z) for positive angles: a turn about +X takes -Y towards -Z,
        // hence their sign; the torso pitches as given.
        auto turn = [](float degrees) {
            const float a = glm::radians(degrees);
            return glm::vec2(std::cos(a), std::sin(a));
        };
        const glm::vec2 leftLeg = turn(-pose.leftLeg), rightLeg = turn(-pose.rightLeg);
        const glm::vec2 leftArm = turn(-pose.leftArm), rightArm = turn(-pose.rightArm);
        const glm::vec2 torso = turn(pose.torsoPitch);
        instance.pose0 = {leftLeg, rightLeg};
        instance.pose1 = {leftArm, rightArm};
        instance.pose2 = {torso, pose.bodyHeight, 0.0f};
    }
    return instance;
}

void GlSceneRenderer::AddRenderer(const Renderer& renderer, const std::string& name) {
    if (renderer.material.shader == "particle") {
        return;
    }
    int kind = Kind(renderer, name);
    GlInstance instance = Instance(renderer, name);
    // A crowd may stand far beyond the view's edges: a figure wholly outside it, shadow included, is
    // not drawn (the other shapes are few).
    if ((kind == kSoldier || kind == kBoss) && !FigureInView(instance.model)) {
        return;
    }
    if (kind == kSoldier) {
        // A soldier under 40 pixels tall shows no more detail than the low one has, at half the cost.
        const glm::vec3 centre(instance.model[3]);
        const float height = kFigureHeight * glm::length(glm::vec3(instance.model[1]));
        if (height * pixelsPerMetre_ < kNearFigurePixels * std::max(glm::length(centre - eye_), 1e-3f)) {
            kind = kSoldierFar;
        }
    }
    // The gem turns slowly about its own axis, so its facets flash as it waits.
    if (kind == kGem) {
        instance.model = glm::rotate(instance.model, time_ * 1.5f, glm::vec3(0, 1, 0));
    }
    Push(kind, instance);
    if ((kind == kSoldier || kind == kSoldierFar || kind == kBoss) && renderer.castShadows) {
        AddShadow(instance);
    }
}

bool GlSceneRenderer::FigureInView(const glm::mat4& model) const {
    // A sphere around the figure's middle wide enough for its arms, its pose and its shadow.
    const glm::vec3 up(model[1]);
    const glm::vec3 centre = glm::vec3(model[3]) + up * (0.5f * kFigureHeight);
    const float radius = 0.75f * kFigureHeight * glm::length(up);
    const glm::vec4 clip = viewProjection_ * glm::vec4(centre, 1.0f);
    return clip.w > -radius && std::abs(clip.x) <= clip.w + radius * cullScale_.x &&
           std::abs(clip.y) <= clip.w + radius * cullScale_.y;
}

void GlSceneRenderer::AddShadow(const GlInstance& figure) {
    // A soft dark disc flat under the feet, as wide as the figure's shoulders, a little above the
    // surface so it never flickers into it; it shrinks and fades as the figure leaves the ground.
    const glm::vec3 feet(figure.model[3]);
    const float width = glm::length(glm::vec3(figure.model[0]));
    const float lift = std::max(0.0f, figure.pose2.z);
    const float fade = std::clamp(1.0f - lift * 4.0f, 0.3f, 1.0f);
    const float radius = 0.46f * width * (0.7f + 0.3f * fade);
    GlInstance shadow;
    shadow.model = glm::scale(glm::translate(glm::mat4(1.0f), feet + glm::vec3(0.0f, 0.015f * width, 0.0f)),
                              glm::vec3(radius, 1.0f, radius));
    shadow.color = {0.02f, 0.05f, 0.1f, 0.42f * fade * figure.color.w};
    shadows_.push_back(shadow);
}

void GlSceneRenderer::Push(int mesh, const GlInstance& instance) {
    const glm::vec3 centre(instance.model[3]);
    // Open water and ripples have no hard edges of their own: what stands in them marks theirs.
    if (mesh != kWaterGrid && mesh != kRipple) {
        MarkEdges(mesh, instance.model, 0.0f);
    }
    // A ripple fades at its edges, so it is blended whatever its colour's alpha. The water is opaque
    // whatever its alpha: it fills the screen, blending it would double the cost of every pixel on a
    // software rasteriser, and what sinks under deep water is gone from sight anyway.
    if (mesh != kWaterGrid && (instance.color.w < 0.999f || mesh == kRipple)) {
        blended_.push_back({mesh, glm::length(centre - eye_), order_++, instance});
    } else {
        opaque_[static_cast<size_t>(mesh)].push_back(instance);
    }
}

void GlSceneRenderer::MarkEdges(int mesh, const glm::mat4& model, float marginPixels) {
    // The screen bounds of the mesh's box: its eight corners, unless one lies at or behind the eye.
    const glm::vec3 lo = boundsMin_[static_cast<size_t>(mesh)], hi = boundsMax_[static_cast<size_t>(mesh)];
    const glm::mat4 m = viewProjection_ * model;
    glm::vec2 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    int behind = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const glm::vec4 clip = m * glm::vec4(p, 1.0f);
        if (clip.w <= 1e-4f) {
            ++behind;
            continue;
        }
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        min = glm::min(min, ndc);
        max = glm::max(max, ndc);
    }
    if (behind == 8) {
        return;
    }
    if (behind > 0) {
        edges_.MarkAll();
        return;
    }
    const glm::vec2 margin(2.0f + marginPixels);
    edges_.Mark((min * 0.5f + 0.5f) * viewportSize_ - margin, (max * 0.5f + 0.5f) * viewportSize_ + margin);
}

void GlSceneRenderer::AddHighlight(const Highlight& highlight) {
    outlineWidth_ = std::max(outlineWidth_, highlight.outlineWidth);
    const glm::vec4 color = Vec(highlight.outlineColor);
    auto add = [&](const Renderer& r, const std::string& name) {
        const int kind = Kind(r, name);
        // Solid shapes only: a flat plane or a figure has no silhouette worth outlining.
        if (!r.IsActiveAndEnabled() || (kind >= kPlane && kind != kGem)) {
            return;
        }
        GlInstance instance = Instance(r, name);
        instance.color = color;
        MarkEdges(kind, instance.model, 2.0f * std::max(2.5f, outlineWidth_ * viewportSize_.y / 1334.0f));
        outlined_.push_back({kind, 0.0f, order_++, instance});
    };
    highlightMeshes_.clear();
    highlight.GetNode().GetComponentsInChildren<MeshRenderer>(highlightMeshes_, false);
    for (const MeshRenderer* r : highlightMeshes_) {
        add(*r, r->mesh);
    }
    highlightSkinned_.clear();
    highlight.GetNode().GetComponentsInChildren<SkinnedMeshRenderer>(highlightSkinned_, false);
    for (const SkinnedMeshRenderer* r : highlightSkinned_) {
        add(*r, r->mesh);
    }
}

void GlSceneRenderer::AddParticles(const ParticleEffect& effect) {
    const glm::vec3 origin = effect.GetTransform().Position();
    const bool chip = effect.colorSpread > 0.0f;
    ParticleMotion::ForEach(effect, [&](const ParticleMotion::Particle& p) {
        GlInstance instance;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), origin + p.offset);
        // Tumbling as they fly: confetti flutters, balls turn their facets.
        m = glm::rotate(m, p.seed * 6.2832f + p.age * 5.0f,
                        glm::normalize(p.direction + glm::vec3(0.3f, 0, 0)));
        instance.model =
            glm::scale(m, chip ? glm::vec3(p.size, p.size * 0.15f, p.size * 0.7f) : glm::vec3(p.size));
        instance.color = Vec(p.color);
        instance.emission = {0.25f, 0.25f, 0.25f, 0.0f};
        Push(chip ? kCube : kBall, instance);
    });
}

void GlSceneRenderer::AddWorldText(Text& text) {
    if (text.fontSize <= 0 || !camera_) {
        return;
    }
    const glm::mat4 model = text.GetTransform().LocalToWorld();
    const glm::vec3 centre(model[3]);
    const float scale = glm::length(glm::vec3(model[1]));
    const float height = static_cast<float>(text.fontSize) * kWorldTextUnit * scale;
    // The line's height as seen, measured upright on the screen: the label faces the camera.
    const glm::vec3 up(camera_->ViewMatrix()[0][1], camera_->ViewMatrix()[1][1], camera_->ViewMatrix()[2][1]);
    const glm::vec3 a = camera_->WorldToScreenPoint(centre - up * (height * 0.5f));
    const glm::vec3 b = camera_->WorldToScreenPoint(centre + up * (height * 0.5f));
    const glm::vec3 c = camera_->WorldToScreenPoint(centre);
    if (c.z <= 0.0f || a.z <= 0.0f || b.z <= 0.0f) {
        return;
    }
    if (labelCount_ == labels_.size()) {
        labels_.emplace_back();
    }
    Label& label = labels_[labelCount_++];
    label.screen = glm::vec2(c);
    label.pixelHeight = glm::length(glm::vec2(b) - glm::vec2(a));
    label.depth = glm::length(centre - eye_);
    label.runs = &text.Runs();
}

void GlSceneRenderer::BuildBatches() {
    staging_.clear();
    batches_.clear();
    for (int mesh = 0; mesh < kMeshKinds; ++mesh) {
        const std::vector<GlInstance>& list = opaque_[static_cast<size_t>(mesh)];
        if (!list.empty()) {
            batches_.push_back({mesh, mesh == kArrow ? kOverlay : kOpaque, staging_.size(), list.size()});
            staging_.insert(staging_.end(), list.begin(), list.end());
        }
    }
    if (!shadows_.empty()) {
        batches_.push_back({kShadow, kShadows, staging_.size(), shadows_.size()});
        staging_.insert(staging_.end(), shadows_.begin(), shadows_.end());
    }
    std::sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    // Neighbours in the far-to-near order that share a mesh go in one draw.
    for (const Item& item : blended_) {
        if (batches_.empty() || batches_.back().pass != kBlended || batches_.back().mesh != item.mesh) {
            batches_.push_back({item.mesh, kBlended, staging_.size(), 0});
        }
        ++batches_.back().count;
        staging_.push_back(item.instance);
    }
    std::sort(outlined_.begin(), outlined_.end(), [](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.order < b.order;
    });
    for (const Item& item : outlined_) {
        if (batches_.empty() || batches_.back().pass != kMask || batches_.back().mesh != item.mesh) {
            batches_.push_back({item.mesh, kMask, staging_.size(), 0});
        }
        ++batches_.back().count;
        staging_.push_back(item.instance);
    }
    // The outline draws the same instances as the mask.
    const size_t maskBatches = batches_.size();
    for (size_t i = 0; i < maskBatches; ++i) {
        if (batches_[i].pass == kMask) {
            Batch outline = batches_[i];
            outline.pass = kOutline;
            batches_.push_back(outline);
        }
    }
}

void GlSceneRenderer::Upload() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (staging_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(staging_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(GlInstance)),
                     nullptr, GL_STREAM_DRAW);
    }
    if (!staging_.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging_.size() * sizeof(GlInstance)),
                        staging_.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlSceneRenderer::DrawBatches(Pass pass, int mode) {
    int current = -1;
    size_t unflushedFigures = 0;
    for (const Batch& batch : batches_) {
        if (batch.pass != pass) {
            continue;
        }
        const int pattern = patterns_[static_cast<size_t>(batch.mesh)];
        if (pattern != current) {
            current = pattern;
            programs_[static_cast<size_t>(pattern)]->Use();
            glUniform1i(modeUniforms_[static_cast<size_t>(pattern)], mode);
        }
        // The figures and the gem are closed and wound outwards: their back faces need no drawing.
        const bool closed =
            batch.mesh == kSoldier || batch.mesh == kSoldierFar || batch.mesh == kBoss || batch.mesh == kGem;
        if (closed && pass != kMask && pass != kOutline) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        const GlMesh& mesh = *meshes_[static_cast<size_t>(batch.mesh)];
        const bool figures = batch.mesh == kSoldier || batch.mesh == kSoldierFar || batch.mesh == kBoss;
        if (figures && pass == kOpaque && softwareRasteriser_) {
            // A software rasteriser colours pixels on its own threads only once work is flushed to them,
            // while this thread shades and sets up every figure's triangles: flushed every few hundred
            // figures, a big crowd's first figures are coloured while the next are still set up. A
            // smaller crowd is not flushed early (each flush costs this thread a little).
            for (size_t at = 0; at < batch.count;) {
                const size_t run = std::min(batch.count - at, kFlushedFigures - unflushedFigures);
                mesh.DrawInstanced(instanceBuffer_, batch.first + at, run);
                ++stats_.drawCalls;
                at += run;
                unflushedFigures += run;
                if (unflushedFigures == kFlushedFigures) {
                    glFlush();
                    unflushedFigures = 0;
                }
            }
        } else {
            mesh.DrawInstanced(instanceBuffer_, batch.first, batch.count);
            ++stats_.drawCalls;
        }
        stats_.instances += batch.count;
        stats_.triangles += mesh.TriangleCount() * batch.count;
    }
}

}  // namespace th
