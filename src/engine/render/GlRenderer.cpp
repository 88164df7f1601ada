#include "engine/render/GlRenderer.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace th {

GlRenderer::GlRenderer(const std::string& fontPath) : ui_(fontPath) {}

GlRenderer::~GlRenderer() {
    DeleteTarget();
}

void GlRenderer::DeleteTarget() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
    }
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool GlRenderer::EnsureTarget(int width, int height) {
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        return true;
    }
    DeleteTarget();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (!targetFailed_) {
            Log::Error("GL: the offscreen picture of " + std::to_string(width) + " x " +
                       std::to_string(height) + " is refused (status " + std::to_string(status) +
                       "); nothing is drawn");
        }
        targetFailed_ = true;
        DeleteTarget();
        return false;
    }
    width_ = width;
    height_ = height;
    targetFailed_ = false;
    return true;
}

void GlRenderer::Render(const Scene& scene) {
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (!EnsureTarget(width, height)) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    static const std::vector<GlSceneRenderer::Label> kNoLabels;
    const Camera* camera = Camera::Main();
    if (camera) {
        scene_.Draw(scene, *camera);
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ui_.Draw(scene, camera ? scene_.Labels() : kNoLabels);
    drawn_ = true;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<unsigned char> GlRenderer::ReadPixels() const {
    if (!drawn_ || framebuffer_ == 0) {
        return {};
    }
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; image files start at the top.
    std::vector<unsigned char> topDown(bottomUp.size());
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
