#include "engine/render/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace th {
namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
void main() {
    vLocal = aPosition;
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
uniform vec4 uColor;
uniform int uPattern;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;
uniform vec3 uEye;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
    // Picture names drawn as shapes cut out of a plane (no texture files): a ring, an arrow along +Z.
    float alpha = uColor.a;
    if (uPattern == 1) {
        float r = length(vLocal.xz);
        alpha *= clamp(1.0 - abs(r - 0.4) * 10.0, 0.0, 1.0);
        if (alpha <= 0.01) { discard; }
    } else if (uPattern == 2) {
        float x = abs(vLocal.x);
        bool shaft = x < 0.1 && vLocal.z < 0.1;
        bool head = vLocal.z >= 0.1 && x < (0.5 - vLocal.z);
        if (!shaft && !head) { discard; }
    }
    vec3 n = normalize(vNormal);
    // Two-sided: a surface is lit on the face the camera sees, whatever its winding or mirroring.
    if (dot(n, uEye - vWorld) < 0.0) { n = -n; }
    float diffuse = max(dot(n, uLightDirection), 0.0);
    vec3 lit = uColor.rgb * (uAmbient + vec3(0.85) * diffuse) + uEmission;
    float distance = length(vWorld - uEye);
    float fog = 0.0;
    if (uFogMode == 1) {
        fog = clamp((distance - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    } else if (uFogMode == 2) {
        fog = 1.0 - exp(-uFogParams.z * distance);
    } else if (uFogMode == 3) {
        float d = uFogParams.z * distance;
        fog = 1.0 - exp(-d * d);
    }
    fragColor = vec4(mix(lit, uFogColor, fog), alpha);
}
)";

/// Light from above, a little from the camera's side of the level (the camera looks along +Z).
const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.35f, 1.0f, -0.45f));

glm::mat4 Part(const glm::mat4& base, glm::vec3 pivot, float pitchDegrees, glm::vec3 offset, glm::vec3 size) {
    glm::mat4 m = glm::translate(base, pivot);
    m = glm::rotate(m, glm::radians(pitchDegrees), glm::vec3(1, 0, 0));
    m = glm::translate(m, offset);
    return glm::scale(m, size);
}

Color Darker(const Color& c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

}  // namespace

GlSceneRenderer::GlSceneRenderer()
    : program_(kVertex, kFragment, "standard"),
      cube_(std::make_unique<GlMesh>(MeshData::Cube())),
      cylinder_(std::make_unique<GlMesh>(MeshData::Cylinder())),
      sphere_(std::make_unique<GlMesh>(MeshData::Sphere())),
      capsule_(std::make_unique<GlMesh>(MeshData::Capsule())),
      plane_(std::make_unique<GlMesh>(MeshData::Plane())) {}

GlSceneRenderer::~GlSceneRenderer() = default;

void GlSceneRenderer::Draw(const Scene& scene, const Camera& camera) {
    if (camera.clearColor) {
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (!program_.Valid()) {
        return;
    }
    const glm::vec3 eye = camera.GetTransform().Position();
    camera_ = &camera;
    Collect(scene, eye);
    camera_ = nullptr;

    const RenderSettings& settings = RenderSettings::Current();
    program_.Use();
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(program_.Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g,
                settings.ambientLight.b);
    glUniform3fv(program_.Uniform("uLightDirection"), 1, glm::value_ptr(kLightDirection));
    glUniform3fv(program_.Uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform1i(program_.Uniform("uFogMode"), settings.fog ? static_cast<int>(settings.fogMode) + 1 : 0);
    glUniform3f(program_.Uniform("uFogColor"), settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform3f(program_.Uniform("uFogParams"), settings.fogStart, settings.fogEnd, settings.fogDensity);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawItems(opaque_);

    // Blended surfaces far to near, testing depth but not writing it, so they never hide each other.
    std::stable_sort(blended_.begin(), blended_.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(blended_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void GlSceneRenderer::Collect(const Scene& scene, const glm::vec3& eye) {
    opaque_.clear();
    blended_.clear();
    labels_.clear();
    std::vector<MeshRenderer*> meshes;
    scene.FindAll<MeshRenderer>(meshes, false);
    for (MeshRenderer* r : meshes) {
        AddRenderer(*r, false, eye);
    }
    std::vector<SkinnedMeshRenderer*> skinned;
    scene.FindAll<SkinnedMeshRenderer>(skinned, false);
    for (SkinnedMeshRenderer* r : skinned) {
        AddRenderer(*r, true, eye);
    }
    AddParticles(scene, eye);
}

void GlSceneRenderer::AddRenderer(Renderer& renderer, bool skinned, const glm::vec3& eye) {
    if (!renderer.IsActiveAndEnabled()) {
        return;
    }
    const std::string& name = skinned ? static_cast<SkinnedMeshRenderer&>(renderer).mesh
                                      : static_cast<MeshRenderer&>(renderer).mesh;
    const glm::mat4 model = renderer.GetTransform().LocalToWorld();
    Color color = renderer.material.color;
    const glm::vec3 emission(renderer.material.emission.r, renderer.material.emission.g,
                             renderer.material.emission.b);
    const GlMesh* mesh = nullptr;
    if (name == "cube") {
        mesh = cube_.get();
    } else if (name == "cylinder") {
        mesh = cylinder_.get();
    } else if (name == "sphere") {
        mesh = sphere_.get();
    } else if (name == "capsule") {
        mesh = capsule_.get();
    } else if (name == "plane") {
        mesh = plane_.get();
    }
    if (mesh) {
        int pattern = 0;
        if (mesh == plane_.get() && AddSign(renderer.material.texture, model, color)) {
            pattern = 0;
        } else if (mesh == plane_.get()) {
            pattern = renderer.material.texture == "ripple"  ? 1
                      : renderer.material.texture == "arrow" ? 2
                                                             : 0;
        }
        // A ring fades at its edges, so it is drawn blended whatever its colour's alpha.
        Push(mesh, model, color, emission, eye, pattern);
        return;
    }
    // A mesh file we do not load: a posed figure, standing on the node's origin.
    AnimPose pose;
    if (const Animator* animator = renderer.GetComponent<Animator>()) {
        pose = animator->CurrentPose();
    }
    AddFigure(model, pose, color, emission, eye);
}

bool GlSceneRenderer::AddSign(const std::string& texture, const glm::mat4& model, Color& color) {
    static const std::string kPrefix = "sign_";
    if (texture.rfind(kPrefix, 0) != 0 || texture.size() < kPrefix.size() + 3 || !camera_) {
        return false;
    }
    const std::string op = texture.substr(kPrefix.size(), 3);
    const std::string value = texture.substr(kPrefix.size() + 3);
    const bool gain = op == "add" || op == "mul";
    const char* symbol = op == "add"   ? "+"
                         : op == "sub" ? "-"
                         : op == "mul" ? "x"
                         : op == "div" ? "/"
                                       : nullptr;
    if (!symbol) {
        return false;
    }
    color = gain ? Color{0.25f, 0.75f, 0.3f, 0.9f * color.a} : Color{0.85f, 0.25f, 0.25f, 0.9f * color.a};
    // The sign's middle and its extent along its local Z, as the camera sees them.
    const glm::vec3 centre = camera_->WorldToScreenPoint(glm::vec3(model * glm::vec4(0, 0, 0, 1)));
    const glm::vec3 top = camera_->WorldToScreenPoint(glm::vec3(model * glm::vec4(0, 0, 0.5f, 1)));
    const glm::vec3 bottom = camera_->WorldToScreenPoint(glm::vec3(model * glm::vec4(0, 0, -0.5f, 1)));
    if (centre.z > 0.0f && top.z > 0.0f && bottom.z > 0.0f) {
        labels_.push_back(
            {glm::vec2(centre), glm::length(glm::vec2(top) - glm::vec2(bottom)), symbol + value});
    }
    return true;
}

void GlSceneRenderer::AddFigure(const glm::mat4& model, const AnimPose& pose, const Color& color,
                                const glm::vec3& emission, const glm::vec3& eye) {
    // Metres, feet at y = 0: legs to 0.25, torso to 0.5, head above; 0.66 tall, as the soldier's collider.
    const glm::mat4 base = glm::translate(model, glm::vec3(0.0f, pose.bodyHeight, 0.0f));
    const Color& limb = color;
    const Color skin{1.0f, 0.82f, 0.66f, color.a};
    // Positive leg and arm angles swing forward (+Z): a rotation about +X takes -Y towards -Z, hence the
    // sign.
    Push(cube_.get(), Part(base, {-0.055f, 0.25f, 0}, -pose.leftLeg, {0, -0.125f, 0}, {0.085f, 0.25f, 0.09f}),
         Darker(color, 0.7f), emission, eye);
    Push(cube_.get(), Part(base, {0.055f, 0.25f, 0}, -pose.rightLeg, {0, -0.125f, 0}, {0.085f, 0.25f, 0.09f}),
         Darker(color, 0.7f), emission, eye);
    const glm::mat4 torso = glm::rotate(glm::translate(base, glm::vec3(0, 0.25f, 0)),
                                        glm::radians(pose.torsoPitch), glm::vec3(1, 0, 0));
    Push(capsule_.get(),
         glm::scale(glm::translate(torso, glm::vec3(0, 0.13f, 0)), glm::vec3(0.22f, 0.15f, 0.14f)), limb,
         emission, eye);
    Push(sphere_.get(), glm::scale(glm::translate(torso, glm::vec3(0, 0.35f, 0)), glm::vec3(0.17f)), skin,
         emission, eye);
    Push(cube_.get(), Part(torso, {-0.135f, 0.23f, 0}, -pose.leftArm, {0, -0.1f, 0}, {0.06f, 0.2f, 0.06f}),
         limb, emission, eye);
    Push(cube_.get(), Part(torso, {0.135f, 0.23f, 0}, -pose.rightArm, {0, -0.1f, 0}, {0.06f, 0.2f, 0.06f}),
         limb, emission, eye);
}

void GlSceneRenderer::AddParticles(const Scene& scene, const glm::vec3& eye) {
    std::vector<ParticleEffect*> effects;
    scene.FindAll<ParticleEffect>(effects, false);
    for (ParticleEffect* effect : effects) {
        if (!effect->IsActiveAndEnabled() || !effect->IsPlaying() || effect->emissionRate <= 0.0f) {
            continue;
        }
        // Stateless particles: particle i is born at i / rate and flies out along a fixed direction,
        // so the picture follows the effect's own clock and holds still at time scale 0.
        const double time = effect->Time();
        const double lifetime = effect->startLifetime;
        const int count =
            std::min(64, static_cast<int>(std::ceil(effect->emissionRate * std::min(time, lifetime))));
        const glm::vec3 origin = effect->GetTransform().Position();
        const int firstBorn = static_cast<int>(std::max(0.0, (time - lifetime) * effect->emissionRate));
        for (int k = 0; k < count; ++k) {
            const int i = firstBorn + k;
            const double age = time - i / effect->emissionRate;
            if (age < 0.0 || age > lifetime) {
                continue;
            }
            const float a = static_cast<float>(i) * 2.399963f;  // golden angle: directions spread evenly
            const float up = 0.4f + 0.6f * std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
            const glm::vec3 dir = glm::normalize(
                glm::vec3(std::cos(a) * (1.0f - up * 0.5f), up, std::sin(a) * (1.0f - up * 0.5f)));
            const float t = static_cast<float>(age);
            const glm::vec3 p = origin + dir * effect->startSpeed * t + glm::vec3(0, -2.0f * t * t, 0);
            const float size = effect->startSize * (1.0f - 0.7f * t / static_cast<float>(lifetime));
            Push(cube_.get(), glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(size)), effect->color,
                 glm::vec3(0.25f), eye);
        }
    }
}

void GlSceneRenderer::Push(const GlMesh* mesh, const glm::mat4& model, const Color& color,
                           const glm::vec3& emission, const glm::vec3& eye, int pattern) {
    Item item{mesh, model, color, emission, glm::length(glm::vec3(model[3]) - eye), pattern};
    (color.a < 0.999f || pattern == 1 ? blended_ : opaque_).push_back(item);
}

void GlSceneRenderer::DrawItems(const std::vector<Item>& items) {
    const GLint model = program_.Uniform("uModel");
    const GLint normal = program_.Uniform("uNormalMatrix");
    const GLint color = program_.Uniform("uColor");
    const GLint emission = program_.Uniform("uEmission");
    const GLint pattern = program_.Uniform("uPattern");
    for (const Item& item : items) {
        // A scale of zero on some axis has no inverse; such an item is invisible anyway.
        const glm::mat3 linear(item.model);
        if (std::abs(glm::determinant(linear)) < 1e-12f) {
            continue;
        }
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform3fv(emission, 1, glm::value_ptr(item.emission));
        glUniform1i(pattern, item.pattern);
        item.mesh->Draw();
    }
}

}  // namespace th
