#pragma once

#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/ScreenCapture.h"

namespace th {

/// The capture of runs without a window: it records every request and writes no file. There is no
/// drawn picture to save, so `Capture` always answers false.
class RecordingScreenCapture : public ScreenCapture {
public:
    void RequestWindowSize(int width, int height) override;
    /// Records `path`; writes nothing and returns false.
    bool Capture(const std::filesystem::path& path) override;

    const std::vector<glm::ivec2>& RequestedSizes() const { return sizes_; }
    const std::vector<std::filesystem::path>& CapturePaths() const { return paths_; }
    void Clear();

private:
    std::vector<glm::ivec2> sizes_;
    std::vector<std::filesystem::path> paths_;
};

}  // namespace th
