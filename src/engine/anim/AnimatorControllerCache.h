#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace th {

/// Controllers by file path, so that a crowd of animators shares one loaded copy. Main thread only.
class AnimatorControllerCache {
public:
    /// The controller at `path`, loaded on the first request. A failed load is remembered too: its error
    /// lines are appended to `errors` on that first request only, and later requests return null without
    /// reading the file again (call `Clear` after fixing it).
    static std::shared_ptr<const AnimatorController> Get(const std::string& path,
                                                         std::vector<std::string>& errors);
    /// As `Get`, for a designer path below `root`, which must stay inside it (see `AssetPath`); a
    /// refused path is remembered and reported once like a failed load, as "root/path: /: why".
    static std::shared_ptr<const AnimatorController> GetAsset(const std::string& root,
                                                              const std::string& designerPath,
                                                              std::vector<std::string>& errors);
    /// Forgets every entry; animators keep the controllers they hold.
    static void Clear();
};

}  // namespace th
