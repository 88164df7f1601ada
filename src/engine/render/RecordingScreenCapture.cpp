/*
 * Appends each requested size and path in call order, duplicates included, until Clear empties
 * both lists together.
 */
#include "engine/render/RecordingScreenCapture.h"

namespace th {

void RecordingScreenCapture::RequestWindowSize(int width, int height) {
    sizes_.emplace_back(width, height);
}

bool RecordingScreenCapture::Capture(const std::filesystem::path& path) {
    paths_.push_back(path);
    return false;
}

void RecordingScreenCapture::Clear() {
    sizes_.clear();
    paths_.clear();
}

}  // namespace th
