/*
 * Draws a frame in two layers, the camera's view of the scene and the UI over it, and brings it to
 * the window. EnsureTargets keeps the offscreen targets matched to the screen size, and Render
 * draws the view into scenePicture_. From there the frame takes one of two ways: Compose smooths
 * the view straight into the window, or CopyView brings it to frame_, which gets the UI and is
 * then blitted. ReadPixels returns the last frame, composing it offscreen first if it went
 * directly to the window. GL calls run from construction to destruction, so a context must be
 * current throughout.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace th {

// Makes no targets yet; the first Render does, once the screen size is known. An empty display
// font path falls back to the main font.
GlRenderer::GlRenderer(const std::string& fontPath, int samples, bool smoothEdges,
                       const std::string& displayFontPath)
    : ui_(fontPath, displayFontPath.empty() ? fontPath : displayFontPath), smoothEdges_(smoothEdges) {
    if (samples == kChooseSamples) {
        // A software rasteriser pays for each sample on the CPU, so it gets one sample, which
        // leaves edges to the smoothing pass if that is enabled.
        samples = SoftwareRasteriser() ? 1 : 4;
    }
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 8 samples where the driver allows 4 becomes 4, and the result is at least 1.
    wantedSamples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(most)));
}

// Looks for known CPU drivers by substring, since the renderer string usually carries more than
// the bare name. The match is case sensitive, and a null string counts as no software rasteriser.
bool GlRenderer::SoftwareRasteriser() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) {
        return false;
    }
    const std::string_view renderer(name);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast"}) {
        if (renderer.find(cpu) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

GlRenderer::~GlRenderer() {
    DeleteTarget(scenePicture_);
    DeleteTarget(resolved_);
    DeleteTarget(picture_);
}

// Gives the factor for each side, hence the square root: a screen with four times the
// full-resolution pixel count gets 0.5, so half the width and half the height. Below 0.25 it does
// not go, so beyond sixteen times that count the view grows again. The product is taken in double,
// which a large width times height cannot overflow as it could in int.
float GlRenderer::RenderScale(int width, int height) {
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (pixels <= kFullResolutionPixels) {
        return 1.0f;
    }
    return std::max(0.25f, static_cast<float>(std::sqrt(kFullResolutionPixels / pixels)));
}

// The texture flag decides how colour is freed, because textures and renderbuffers have separate
// names in GL. Resetting the struct makes a second call harmless.
void GlRenderer::DeleteTarget(Target& t) {
    if (t.framebuffer != 0) {
        glDeleteFramebuffers(1, &t.framebuffer);
        if (t.texture) {
            glDeleteTextures(1, &t.colour);
        } else {
            glDeleteRenderbuffers(1, &t.colour);
        }
        if (t.depth != 0) {
            glDeleteRenderbuffers(1, &t.depth);
        }
    }
    t = {};
}

// Replaces whatever t held. On failure t is left empty and false is returned; either way
// framebuffer 0 is bound afterwards. With texture set, colour can be sampled by a shader;
// otherwise it is a renderbuffer, which can only be drawn to, blitted or read back.
bool GlRenderer::MakeTarget(Target& t, int width, int height, int samples, bool depth, bool texture) {
    DeleteTarget(t);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    t.texture = texture;
    if (texture) {
        // Texture targets are single-sampled, and the depth buffer below must have the same sample
        // count as the colour or the framebuffer is incomplete.
        samples = 1;
        glGenTextures(1, &t.colour);
        glBindTexture(GL_TEXTURE_2D, t.colour);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    } else {
        glGenRenderbuffers(1, &t.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8,
                                         width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // After a failed frame the same refusal would come back on every attempt, so it is logged
        // only the first time.
        if (!targetFailed_) {
            Log::Error("GL: an offscreen picture of " + std::to_string(width) + " x " +
                       std::to_string(height) + " (" + std::to_string(samples) +
                       " samples) is refused (status " + std::to_string(status) + ")");
        }
        DeleteTarget(t);
        return false;
    }
    t.width = width;
    t.height = height;
    t.samples = std::max(samples, 1);
    return true;
}

// Cheap while the size stays the same. Otherwise it rebuilds all targets and picks the one that
// holds the finished frame. After a failure frame_ stays null, so the next Render tries again and
// ReadPixels returns nothing.
bool GlRenderer::EnsureTargets(int width, int height) {
    if (frame_ && width == width_ && height == height_) {
        return true;
    }
    // frame_ points at one of the targets deleted next, so it is cleared first.
    frame_ = nullptr;
    DeleteTarget(scenePicture_);
    DeleteTarget(resolved_);
    DeleteTarget(picture_);
    width_ = height_ = 0;
    const float scale = RenderScale(width, height);
    // Rounded to the nearest pixel and kept at 1 or more: 1001 at a scale of 0.5 gives 501.
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // Multisampling is a nicety: a context that refuses it draws without (and is smoothed instead).
    bool ok = (wantedSamples_ > 1 && MakeTarget(scenePicture_, sw, sh, wantedSamples_, true)) ||
              MakeTarget(scenePicture_, sw, sh, 1, true, smoothEdges_ && fxaa_.Valid());
    // Only the single-sampled fallback asks for a texture, so smoothing and multisampling are
    // never on together.
    smoothing_ = ok && scenePicture_.texture;
    const bool scaled = sw != width || sh != height;
    // A scaled view is resolved or smoothed at its own size, then stretched with filtering.
    if (ok && (scenePicture_.samples > 1 || smoothing_) && scaled) {
        ok = MakeTarget(resolved_, sw, sh, 1, false);
    }
    // A full-size view drawn straight, without multisampling, is the frame itself: one copy less of
    // every pixel.
    if (ok && (scaled || scenePicture_.samples > 1 || smoothing_)) {
        ok = MakeTarget(picture_, width, height, 1, false);
    }
    if (!ok) {
        if (!targetFailed_) {
            Log::Error("GL: no offscreen picture of " + std::to_string(width) + " x " +
                       std::to_string(height) + "; nothing is drawn");
        }
        targetFailed_ = true;
        DeleteTarget(scenePicture_);
        DeleteTarget(resolved_);
        DeleteTarget(picture_);
        return false;
    }
    width_ = width;
    height_ = height;
    targetFailed_ = false;
    frame_ = picture_.framebuffer != 0 ? &picture_ : &scenePicture_;
    return true;
}

// The order matters: the view is drawn first, then the UI is prepared from its labels and
// canvases, and only then are the two put together.
void GlRenderer::Render(const Scene& scene) {
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (!EnsureTargets(width, height)) {
        return;
    }
    const Target& s = scenePicture_;
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glViewport(0, 0, s.width, s.height);
    const Camera* camera = Camera::Main();
    // Set before ComposedByRuns is asked below. Without a camera scene_.Draw is skipped, so any
    // runs scene_ holds do not describe this frame.
    viewDrawn_ = camera != nullptr;
    if (camera) {
        scene_.Draw(scene, *camera);
    } else {
        // With no camera the UI still appears, over black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    const std::span<const GlSceneRenderer::Label> labels =
        camera ? scene_.Labels() : std::span<const GlSceneRenderer::Label>();
    // The smoothing pass writes every pixel of a drawn view: a page's dimming goes into it.
    ui_.Prepare(scene, labels, smoothing_ && ComposedByRuns(), camera ? scene_.Canvases() : nullptr);
    drawn_ = true;
    if (smoothing_) {
        // Smoothed and written with the UI straight into the window: no copy of the frame. The scene
        // picture and the UI's layout stay, so a capture composes the same frame again offscreen.
        Compose(0);
        // frame_ has not received this frame; ReadPixels composes it there only when asked.
        pictureStale_ = true;
    } else {
        CopyView();
        glBindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer);
        glViewport(0, 0, width, height);
        ui_.Submit();
        // Source and window have the same size, so the blit copies pixel for pixel.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    const GlSceneRenderer::Stats& sceneStats = scene_.LastStats();
    stats_.drawCalls = (camera ? sceneStats.drawCalls : 0) + ui_.LastDrawCalls();
    stats_.triangles = camera ? sceneStats.triangles : 0;
    stats_.instances = camera ? sceneStats.instances : 0;
    stats_.sceneSize = {s.width, s.height};
    stats_.samples = s.samples;
    stats_.smoothed = smoothing_;
    stats_.smoothedPixels = 0;
    if (smoothing_ && camera) {
        for (const EdgeTiles::Rect& r : scene_.EdgeRuns()) {
            // Widened before multiplying, so a large area cannot overflow int. Runs of 64 x 16 and
            // 32 x 16 add up to 1536 pixels.
            stats_.smoothedPixels += static_cast<size_t>(r.w) * static_cast<size_t>(r.h);
        }
    }
}

// Used for smoothed frames, where scenePicture_.colour is a texture fxaa_ can sample. Writes view
// and UI into framebuffer, 0 being the window, and leaves it bound. It changes neither the scene
// picture nor frame_, so it can be run again for the same frame with another destination.
void GlRenderer::Compose(GLuint framebuffer) {
    // Draw needs these off, and the scene or UI drawn before may have left them on.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    const Target& s = scenePicture_;
    // Smoothed where solid shapes may have edges, copied elsewhere: open water is most of the picture.
    const GLuint view = resolved_.framebuffer != 0 ? resolved_.framebuffer : framebuffer;
    // This binds both the read and the draw side. The whole-view copy below changes only the read
    // side, so it still writes into view.
    glBindFramebuffer(GL_FRAMEBUFFER, view);
    glViewport(0, 0, s.width, s.height);
    // The runs cover the view once a camera's view was drawn; without them the view is copied whole.
    if (ComposedByRuns()) {
        fxaa_.Draw(s.colour, scene_.EdgeRuns(), scene_.PlainRuns(), ui_.Shade());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Only a scaled view goes through resolved_: it is smoothed at its own size and stretched
    // here, since the smoothing shaders need one texel per pixel.
    if (view != framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, view);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width_, height_);
    ui_.Submit();
}

bool GlRenderer::ComposedByRuns() const {
    return viewDrawn_ && (!scene_.EdgeRuns().empty() || !scene_.PlainRuns().empty());
}

// Brings the view into frame_ when smoothing is off; nothing to do when the view was drawn there
// in the first place.
void GlRenderer::CopyView() {
    // A multisampled view is resolved at its own size first (GL resolves only between equal sizes), a
    // scaled one is stretched with filtering.
    const Target& s = scenePicture_;
    const int width = width_, height = height_;
    if (frame_ != &s) {
        const bool scaled = s.width != width || s.height != height;
        GLuint source = s.framebuffer;
        // resolved_ exists here only for a view both multisampled and scaled. One that is
        // multisampled at full size is resolved by the single blit below.
        if (resolved_.framebuffer != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer);
            glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            source = resolved_.framebuffer;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_->framebuffer);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
    }
}

// Returns width times height RGBA pixels, top row first, or an empty vector when no frame has been
// drawn or the targets are gone.
std::vector<unsigned char> GlRenderer::ReadPixels() {
    if (!drawn_ || !frame_) {
        return {};
    }
    // Relies on the scene picture and UI layout of the last Render still being in place. Clearing
    // the flag spares a second capture of the same frame the work.
    if (pictureStale_) {
        Compose(frame_->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        pictureStale_ = false;
    }
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer);
    // Rows must be packed without gaps to fit the buffer: at a width of 5 a row has 20 bytes, but
    // an alignment of 8 left by other code would pad it to 24 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; image files start at the top.
    std::vector<unsigned char> topDown(bottomUp.size());
    // With a height of 3, output row 0 takes GL row 2, row 1 stays and row 2 takes GL row 0.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(height_ - 1 - y)),
                    row, topDown.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(y)));
    }
    // The picture is opaque; blended UI may have left alpha below 1, which image viewers would show.
    for (size_t i = 3; i < topDown.size(); i += 4) {
        topDown[i] = 255;
    }
    return topDown;
}

}  // namespace th
