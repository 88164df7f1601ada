#pragma once

#include <string>
#include <vector>

#include "engine/core/TemplateRef.h"

namespace th {
class TemplateLibrary;
}

namespace app {

/// A scene file made to play one level template: the scene as designed, with the `guideLevel` and
/// `levels` of every level manager in it replaced by that template, so that the level manager loads it
/// as in play, whatever the saved level index. Used by the playtest command and its benchmarks.
class LevelScene {
public:
    LevelScene() = delete;

    /// Loads the physics layers of `library`'s assets, then the level, then the scene. Both paths are
    /// absolute. On any problem returns empty and appends every problem, each as
    /// "file: /json/path: what is wrong" (the level's own under the level's name); a scene without a
    /// level manager is one of them.
    static th::TemplateRef Load(th::TemplateLibrary& library, const std::string& sceneFile,
                                const std::string& levelFile, std::vector<std::string>& errors);

private:
    /// The scene file's text with the level lists replaced, or empty with the reason in `errors`.
    static std::string SceneWithLevel(const std::string& sceneFile, const std::string& levelFile,
                                      std::vector<std::string>& errors);
};

}  // namespace app
