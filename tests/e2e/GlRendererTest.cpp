#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace th {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(GlRendererScaleTest, FullResolutionUpToTheBudgetThenAboutTheBudget) {
    const struct { int w, h; } table[] = {{450, 800}, {750, 1334}, {1080, 2340}, {2160, 4680}, {8192, 8192}};
    for (const auto& row : table) {
        const float scale = GlRenderer::RenderScale(row.w, row.h);
        const double pixels = static_cast<double>(row.w) * row.h;
        EXPECT_LE(scale, 1.0f) << row.w << "x" << row.h;
        EXPECT_GE(scale, 0.25f) << row.w << "x" << row.h;
        if (pixels <= GlRenderer::kFullResolutionPixels) {
            EXPECT_EQ(scale, 1.0f) << row.w << "x" << row.h;
        } else if (scale > 0.25f) {
            EXPECT_NEAR(pixels * scale * scale, GlRenderer::kFullResolutionPixels,
                        GlRenderer::kFullResolutionPixels * 0.01)
                << row.w << "x" << row.h;
        }
    }
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

/// A hidden window with a GLES 3 context, a scene with a main camera looking down at the origin from
/// the back and above, and a renderer, for the test's life.
class GlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) {
            GTEST_SKIP()
                << "no display (DISPLAY and WAYLAND_DISPLAY unset): run under xvfb-run or scripts/test";
        }
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("test", 0, 0, 200, 300, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        Screen::SetSize(200, 300);
        scene_.MakeActive();
        Node* cameraNode = scene_.CreateNode("MainCamera");
        cameraNode->SetTag("MainCamera");
        cameraNode->GetTransform().SetPosition({0, 6, -6});
        cameraNode->GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(45, 0, 0))));
        camera_ = cameraNode->AddComponent<Camera>();
        renderer_ = std::make_unique<GlRenderer>(kFont);
    }
    void TearDown() override {
        renderer_.reset();
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }

    Node* AddSoldier(glm::vec3 at) {
        Node* n = scene_.CreateNode("Soldier");
        n->GetTransform().SetPosition(at);
        n->AddComponent<SkinnedMeshRenderer>()->mesh = "soldier";
        return n;
    }
    Node* AddShape(const char* mesh, glm::vec3 at, glm::vec3 scale) {
        Node* n = scene_.CreateNode(mesh);
        n->GetTransform().SetPosition(at);
        n->GetTransform().SetLocalScale(scale);
        n->AddComponent<MeshRenderer>()->mesh = mesh;
        return n;
    }
    /// A red world label "7/10" at `at`.
    Text* AddLoadLabel(glm::vec3 at) {
        Node* world = scene_.CreateNode("Load");
        world->GetTransform().SetPosition(at);
        Text* load = world->AddComponent<Text>();
        load->text = "7/10";
        load->color = Color{1, 0, 0, 1};
        return load;
    }
    /// A screen-filling canvas to hang UI under.
    Node* AddCanvas() {
        Node* canvasNode = scene_.CreateNode("Canvas");
        canvasNode->AddComponent<RectTransform>();
        canvasNode->AddComponent<Canvas>();
        return canvasNode;
    }
    /// The RGBA of the last frame at a pixel, x from the left, y from the top.
    glm::ivec4 Pixel(const std::vector<unsigned char>& rgba, int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(renderer_->Width()) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    Scene scene_;
    Camera* camera_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
};

TEST_F(GlRendererTest, DrawCallsStayTheSameFromTenToThreeHundredSoldiers) {
    AddShape("cylinder", {0, -0.5f, 0}, {6, 1, 6});
    AddShape("plane", {0, -0.05f, 0}, {40, 1, 40})->GetComponent<MeshRenderer>()->material.shader = "water";
    AddSoldier({0, 0, 0});
    renderer_->Render(scene_);
    const size_t scenery = renderer_->LastStats().triangles - 200;  // at most one soldier's worth more
    int soldiers = 1;
    int drawCallsAtTen = -1;
    for (int wanted : {10, 100, 300}) {
        for (; soldiers < wanted; ++soldiers) {
            AddSoldier({(soldiers % 20) * 0.3f - 3.0f, 0.0f, (soldiers / 20) * 0.3f - 2.0f});
        }
        renderer_->Render(scene_);
        const GlRenderer::Stats& stats = renderer_->LastStats();
        EXPECT_LE(stats.drawCalls, 40) << wanted << " soldiers";
        EXPECT_LE(stats.triangles, scenery + 200u * static_cast<size_t>(wanted)) << wanted << " soldiers";
        if (drawCallsAtTen < 0) {
            drawCallsAtTen = stats.drawCalls;
        }
        EXPECT_EQ(stats.drawCalls, drawCallsAtTen) << wanted << " soldiers";
    }
}

TEST_F(GlRendererTest, FiguresWhollyOutsideTheViewAreNotDrawn) {
    AddSoldier({0, 0, 0});
    renderer_->Render(scene_);
    const size_t inView = renderer_->LastStats().instances;
    // Far to a side, behind the camera, and just off the edge with an arm still showing.
    AddSoldier({60, 0, 0});
    AddSoldier({0, 0, -20});
    renderer_->Render(scene_);
    EXPECT_EQ(renderer_->LastStats().instances, inView);
    const glm::vec3 edge = camera_->ScreenToWorldPoint({-4.0f, 150.0f, 8.5f});
    AddSoldier({edge.x, 0, edge.z});
    renderer_->Render(scene_);
    EXPECT_EQ(renderer_->LastStats().instances, inView + 2) << "a figure at the edge and its shadow";
}

TEST_F(GlRendererTest, TextsOutsideACanvasBecomeLabelsAtTheirNodesAndInTheirColour) {
    Text* load = AddLoadLabel({1, 1, 0});
    Node* behind = scene_.CreateNode("Behind");
    behind->GetTransform().SetPosition({0, 6, -12});
    behind->AddComponent<Text>()->text = "unseen";
    Node* canvasNode = AddCanvas();
    Node* hud = scene_.CreateNode("Hud", canvasNode);
    hud->AddComponent<RectTransform>();
    hud->AddComponent<Text>()->text = "HUD";

    renderer_->Render(scene_);
    const glm::vec3 expected = camera_->WorldToScreenPoint({1, 1, 0});
    // Only the text in the world and in view is a label; the HUD's text belongs to its canvas.
    const std::span<const GlSceneRenderer::Label> labels = renderer_->Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR(labels[0].screen.x, expected.x, 0.5f);
    EXPECT_NEAR(labels[0].screen.y, expected.y, 0.5f);
    ASSERT_NE(labels[0].runs, nullptr);
    ASSERT_EQ(labels[0].runs->size(), 1u);
    EXPECT_EQ((*labels[0].runs)[0].text, "7/10");
    EXPECT_EQ((*labels[0].runs)[0].color, load->color);
    EXPECT_GT(labels[0].pixelHeight, 4.0f);
    const std::vector<unsigned char> rgba = renderer_->ReadPixels();
    ASSERT_FALSE(rgba.empty());
    // Red text is drawn around the node's screen point (y from the top in the picture).
    int red = 0;
    const int cx = static_cast<int>(expected.x), cy = renderer_->Height() - static_cast<int>(expected.y);
    for (int y = std::max(0, cy - 15); y < std::min(renderer_->Height(), cy + 15); ++y) {
        for (int x = std::max(0, cx - 40); x < std::min(renderer_->Width(), cx + 40); ++x) {
            const glm::ivec4 p = Pixel(rgba, x, y);
            red += p.x > 200 && p.y < 60 && p.z < 60;
        }
    }
    EXPECT_GT(red, 20) << "no red label around (" << cx << ", " << cy << ")";
}

TEST_F(GlRendererTest, EveryPathFromTheViewToTheFrameKeepsThePicture) {
    // Full size without multisampling draws straight into the frame; multisampled views are resolved;
    // a screen above the pixel budget draws its view smaller and stretches it.
    // Without multisampling the view may go through the smoothing pass straight into the window; a
    // capture then composes the same frame offscreen.
    camera_->backgroundColor = Color{0.0f, 1.0f, 0.0f, 1.0f};
    const struct {
        int samples, w, h;
        bool smooth;
    } table[] = {{1, 200, 300, false}, {4, 200, 300, false}, {1, 1080, 2340, false}, {4, 1080, 2340, false},
                 {1, 200, 300, true},  {4, 200, 300, true},  {1, 1080, 2340, true}};
    for (const auto& row : table) {
        renderer_.reset();
        renderer_ = std::make_unique<GlRenderer>(kFont, row.samples, row.smooth);
        Screen::SetSize(row.w, row.h);
        renderer_->Render(scene_);
        const GlRenderer::Stats& stats = renderer_->LastStats();
        EXPECT_EQ(stats.smoothed, row.smooth && stats.samples == 1) << row.samples << " " << row.w;
        const float scale = GlRenderer::RenderScale(row.w, row.h);
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        EXPECT_EQ(stats.samples, std::min(row.samples, static_cast<int>(most)))
            << row.samples << " " << row.w;
        EXPECT_NEAR(stats.sceneSize.x, row.w * scale, 1.0f) << row.samples << " " << row.w;
        EXPECT_NEAR(stats.sceneSize.y, row.h * scale, 1.0f) << row.samples << " " << row.w;
        const std::vector<unsigned char> rgba = renderer_->ReadPixels();
        ASSERT_EQ(rgba.size(), static_cast<size_t>(row.w) * row.h * 4) << row.samples << " " << row.w;
        EXPECT_EQ(Pixel(rgba, row.w / 2, row.h / 2), glm::ivec4(0, 255, 0, 255))
            << row.samples << " " << row.w;
    }
}

TEST_F(GlRendererTest, AHighlightOutlinesItsTargetOnlyWhileOn) {
    Node* target = AddShape("cylinder", {0, 0, 0}, {2, 1, 2});
    target->GetComponent<MeshRenderer>()->material.color = Color{0.2f, 0.2f, 0.2f, 1};
    Highlight* highlight = target->AddComponent<Highlight>();
    highlight->outlineColor = Color{1, 0, 1, 1};
    highlight->outlineWidth = 8;
    auto magenta = [&] {
        renderer_->Render(scene_);
        const std::vector<unsigned char> rgba = renderer_->ReadPixels();
        int count = 0;
        for (int y = 0; y < renderer_->Height(); ++y) {
            for (int x = 0; x < renderer_->Width(); ++x) {
                const glm::ivec4 p = Pixel(rgba, x, y);
                count += p.x > 200 && p.y < 60 && p.z > 200;
            }
        }
        return count;
    };
    EXPECT_EQ(magenta(), 0);
    highlight->SetOn(true);
    EXPECT_GT(magenta(), 100);
    highlight->SetOn(false);
    EXPECT_EQ(magenta(), 0);
}

/// Luma of a pixel, 0..255.
int Luma(const glm::ivec4& p) {
    return (299 * p.x + 587 * p.y + 114 * p.z) / 1000;
}

TEST_F(GlRendererTest, SmoothingChangesOnlyPixelsAtEdges) {
    // Light tilted boxes on a dark background, one on each side of the picture: their outlines have
    // stair steps to soften, wherever on the screen they stand.
    camera_->backgroundColor = Color{0.05f, 0.05f, 0.1f, 1.0f};
    for (const float side : {-1.0f, 1.0f}) {
        Node* box = AddShape("cube", {side * 1.6f, 0, side}, {1.4f, 1, 1.2f});
        box->GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(0, 27 * side, 0))));
        box->GetComponent<MeshRenderer>()->material.color = Color{1, 0.9f, 0.6f, 1};
    }
    auto picture = [&](bool smooth) {
        renderer_ = std::make_unique<GlRenderer>(kFont, 1, smooth);
        renderer_->Render(scene_);
        EXPECT_EQ(renderer_->LastStats().smoothed, smooth);
        return renderer_->ReadPixels();
    };
    const std::vector<unsigned char> sharp = picture(false);
    const std::vector<unsigned char> smooth = picture(true);
    ASSERT_EQ(sharp.size(), smooth.size());
    const int w = renderer_->Width(), h = renderer_->Height();
    auto edgeNear = [&](int x, int y) {
        // A strong brightness step in the sharp picture within two pixels.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int ax = std::clamp(x + dx, 0, w - 1), ay = std::clamp(y + dy, 0, h - 1);
                const int bx = std::clamp(ax + 1, 0, w - 1), by = std::clamp(ay + 1, 0, h - 1);
                const int here = Luma(Pixel(sharp, ax, ay));
                if (std::abs(here - Luma(Pixel(sharp, bx, ay))) > 25 ||
                    std::abs(here - Luma(Pixel(sharp, ax, by))) > 25) {
                    return true;
                }
            }
        }
        return false;
    };
    int changed[2] = {0, 0}, changedAwayFromEdges = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const glm::ivec4 a = Pixel(sharp, x, y), b = Pixel(smooth, x, y);
            if (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) > 12) {
                ++changed[x < w / 2 ? 0 : 1];
                changedAwayFromEdges += !edgeNear(x, y);
            }
        }
    }
    EXPECT_GT(changed[0], 20) << "the left box's stair steps are blended";
    EXPECT_GT(changed[1], 20) << "the right box's stair steps are blended";
    EXPECT_EQ(changedAwayFromEdges, 0) << "flat colour is left as it was";
}

TEST_F(GlRendererTest, EveryFigureCastsASoftShadowAtItsFeetUnlessItCastsNone) {
    Node* ground = AddShape("cube", {0, -0.5f, 0}, {8, 1, 8});
    ground->GetComponent<MeshRenderer>()->material.color = Color{0.9f, 0.9f, 0.9f, 1};
    Node* soldier = AddSoldier({0, 0, 0});
    soldier->GetTransform().SetLocalScale(glm::vec3(3.0f));
    auto shade = [&] {
        renderer_->Render(scene_);
        const std::vector<unsigned char> rgba = renderer_->ReadPixels();
        // The ground just in front of the feet (the figure hides what lies behind them), and far off.
        const glm::vec3 feet = camera_->WorldToScreenPoint({0, 0, -0.3f});
        const glm::vec3 away = camera_->WorldToScreenPoint({3, 0, 2});
        auto luma = [&](glm::vec3 at) {
            return Luma(
                Pixel(rgba, static_cast<int>(at.x), renderer_->Height() - 1 - static_cast<int>(at.y)));
        };
        return std::pair<int, int>{luma(feet), luma(away)};
    };
    const auto [withFeet, withAway] = shade();
    soldier->GetComponent<SkinnedMeshRenderer>()->castShadows = false;
    const auto [withoutFeet, withoutAway] = shade();
    EXPECT_LT(withFeet, withoutFeet - 30) << "darker under the figure";
    EXPECT_EQ(withAway, withoutAway) << "the rest of the ground is untouched";
}

TEST_F(GlRendererTest, FiguresShowTheirOutsideNearAndFar) {
    // Seen from behind and above, the top of a soldier's head is its helmet, in the team's colour: a
    // figure drawn inside out would show the skin of the far side of its head there instead.
    Node* soldier = AddSoldier({0, 0, 0});
    soldier->GetComponent<SkinnedMeshRenderer>()->material.color = Color{0.1f, 0.2f, 1.0f, 1};
    for (const float scale : {3.0f, 1.5f}) {  // some 60 and 30 pixels tall: the near and the far figure
        soldier->GetTransform().SetLocalScale(glm::vec3(scale));
        renderer_->Render(scene_);
        const std::vector<unsigned char> rgba = renderer_->ReadPixels();
        const glm::vec3 top = camera_->WorldToScreenPoint({0, 0.68f * scale, 0});
        const glm::ivec4 p =
            Pixel(rgba, static_cast<int>(top.x), renderer_->Height() - 1 - static_cast<int>(top.y));
        EXPECT_GT(p.z, p.x + 40) << "scale " << scale << ": rgb " << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(GlRendererTest, AWorldLabelReachingUnderAnOpaqueBackingIsNotDrawn) {
    // Under the whole of a backing, or cut by the lower edge of a strip over its top, the label is not
    // drawn unless the backing is less than half opaque; a strip ending just above it leaves it whole.
    Text* load = AddLoadLabel({0, 1, 0});
    load->fontSize = 60;
    Node* canvasNode = AddCanvas();
    Node* panel = scene_.CreateNode("Panel", canvasNode);
    auto* rect = panel->AddComponent<RectTransform>();
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    Image* backing = panel->AddComponent<Image>();
    backing->color = Color{0, 0, 0, 0};
    renderer_->Render(scene_);
    ASSERT_EQ(renderer_->Labels().size(), 1u);
    const GlSceneRenderer::Label label = renderer_->Labels()[0];
    const float height = static_cast<float>(Screen::Height());
    auto red = [&] {
        renderer_->Render(scene_);
        const std::vector<unsigned char> rgba = renderer_->ReadPixels();
        int count = 0;
        for (int y = 0; y < renderer_->Height(); ++y) {
            for (int x = 0; x < renderer_->Width(); ++x) {
                const glm::ivec4 p = Pixel(rgba, x, y);
                count += p.x > 100 && p.x > p.z + 40 && p.y < 60;
            }
        }
        return count;
    };
    const struct {
        float alpha;
        float bottom;  ///< the backing's lower edge, pixels above the label's centre (-1000: the screen's)
        bool seen;
    } table[] = {{0.2f, -1000, true},
                 {0.49f, -1000, true},
                 {0.5f, -1000, false},
                 {1.0f, -1000, false},
                 {1.0f, 0.35f * label.pixelHeight, false},
                 {0.3f, 0.35f * label.pixelHeight, true},
                 {1.0f, 0.5f * label.pixelHeight + 8.0f, true}};
    for (const auto& row : table) {
        backing->color = Color{0.1f, 0.1f, 0.6f, row.alpha};
        rect->anchorMin = {0, std::clamp((label.screen.y + row.bottom) / height, 0.0f, 1.0f)};
        if (row.seen) {
            EXPECT_GT(red(), 20) << "backing alpha " << row.alpha << ", edge " << row.bottom;
        } else {
            EXPECT_EQ(red(), 0) << "backing alpha " << row.alpha << ", edge " << row.bottom;
        }
    }
}

TEST_F(GlRendererTest, APageShadeDimsTheViewAndItsLabelsAsIfBlendedOverThem) {
    // A lit box and a red label under a dimming image: the shaded picture is the plain one shaded, pixel
    // for pixel, whether the shade covers the screen or only a part, and whether something of the UI
    // is drawn before it. The label stays readable under a shade below half opaque.
    camera_->backgroundColor = Color{0.1f, 0.3f, 0.5f, 1.0f};
    Node* box = AddShape("cube", {0, 0, 0}, {1.4f, 1, 1.2f});
    box->GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(0, 27, 0))));
    box->GetComponent<MeshRenderer>()->material.color = Color{1, 0.9f, 0.6f, 1};
    Text* load = AddLoadLabel({0, 1.5f, 0});
    load->fontSize = 60;
    Node* canvasNode = AddCanvas();
    Node* badge = scene_.CreateNode("Badge", canvasNode);
    auto* badgeRect = badge->AddComponent<RectTransform>();
    badgeRect->anchorMin = {0.0f, 0.0f};
    badgeRect->anchorMax = {0.2f, 0.1f};
    badgeRect->sizeDelta = {0, 0};
    badge->AddComponent<Image>()->color = Color{1, 1, 1, 1};
    Node* page = scene_.CreateNode("Page", canvasNode);
    auto* pageRect = page->AddComponent<RectTransform>();
    pageRect->anchorMin = {0, 0};
    pageRect->sizeDelta = {0, 0};
    Image* shade = page->AddComponent<Image>();
    const Color dim{0.0f, 0.0f, 0.1f, 0.3f};
    const struct {
        float top;  ///< the shade's upper edge, a fraction of the screen's height
        bool badge;
        bool smooth;
    } table[] = {{1.0f, false, true}, {1.0f, true, true}, {0.5f, false, true}, {1.0f, false, false}};
    for (const auto& row : table) {
        renderer_ = std::make_unique<GlRenderer>(kFont, 1, row.smooth);
        badge->SetActive(row.badge);
        pageRect->anchorMax = {1.0f, row.top};
        shade->color = Color{0, 0, 0, 0};
        renderer_->Render(scene_);
        const std::vector<unsigned char> plain = renderer_->ReadPixels();
        shade->color = dim;
        renderer_->Render(scene_);
        const std::vector<unsigned char> shaded = renderer_->ReadPixels();
        ASSERT_EQ(plain.size(), shaded.size());
        const int w = renderer_->Width(), h = renderer_->Height();
        int red = 0, wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const glm::ivec4 p = Pixel(plain, x, y), q = Pixel(shaded, x, y);
                red += p.x > 200 && p.y < 60 && p.z < 60;
                // Pixels from the bottom, at their centres; the shade's own edge row may go either way.
                const float up = static_cast<float>(h - y) - 0.5f, edge = row.top * static_cast<float>(h);
                if (row.top < 1.0f && std::abs(up - edge) < 1.5f) {
                    continue;
                }
                const glm::vec3 want =
                    up < edge ? glm::mix(glm::vec3(p), glm::vec3(dim.r, dim.g, dim.b) * 255.0f, dim.a)
                              : glm::vec3(p);
                wrong += glm::any(glm::greaterThan(glm::abs(glm::vec3(q) - want), glm::vec3(2.5f)));
            }
        }
        EXPECT_GT(red, 20) << "the label is in the picture; top " << row.top;
        EXPECT_EQ(wrong, 0) << "top " << row.top << ", badge " << row.badge << ", smooth " << row.smooth;
    }
}

}  // namespace
}  // namespace th
