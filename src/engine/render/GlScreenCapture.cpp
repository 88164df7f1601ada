/*
 * Copies the renderer's last pixels into a PNG file, and passes checked window sizes on to a
 * callback.
 */
#include "engine/render/GlScreenCapture.h"

#include <stb/stb_image_write.h>

#include "engine/platform/Log.h"
#include "engine/render/GlRenderer.h"

namespace th {

void GlScreenCapture::RequestWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("screen capture: window size " + std::to_string(width) + " x " + std::to_string(height) +
                   " refused; both must be > 0");
        return;
    }
    // An empty std::function throws when called, so without a callback the request is dropped.
    if (resize_) {
        resize_(width, height);
    }
}

bool GlScreenCapture::Capture(const std::filesystem::path& path) {
    const std::vector<unsigned char> pixels = renderer_.ReadPixels();
    if (pixels.empty()) {
        Log::Error("screen capture: nothing drawn yet; " + path.string() + " not written");
        return false;
    }
    const int w = renderer_.Width();
    const int h = renderer_.Height();
    // Four bytes a pixel, rows packed: a picture 100 wide has a stride of 400 bytes.
    if (!stbi_write_png(path.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("screen capture: cannot write " + path.string());
        return false;
    }
    return true;
}

}  // namespace th
