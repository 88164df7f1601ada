/*
 * Keeps one process-wide map from path to controller, in which null marks a path that failed.
 * GetAsset files its result under the joined root and designer path, and gets it through Get,
 * which files it under the resolved path as well.
 */
#include "engine/anim/AnimatorControllerCache.h"

#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/AssetPath.h"

namespace th {
namespace {

std::map<std::string, std::shared_ptr<const AnimatorController>>& Entries() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> entries;
    return entries;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorControllerCache::Get(const std::string& path,
                                                                       std::vector<std::string>& errors) {
    auto& entries = Entries();
    auto it = entries.find(path);
    if (it != entries.end()) {
        return it->second;
    }
    auto controller = AnimatorController::Load(path, errors);
    // Null is stored too, which is what keeps a broken file from being read and reported again.
    entries.emplace(path, controller);
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorControllerCache::GetAsset(
    const std::string& root, const std::string& designerPath, std::vector<std::string>& errors) {
    auto& entries = Entries();
    // Normalizing is purely textual: root "assets" with "anim/../anim/a.json" or "anim/a.json"
    // gives one key.
    const std::string key = (std::filesystem::path(root) / designerPath).lexically_normal().string();
    if (auto it = entries.find(key); it != entries.end()) {
        return it->second;
    }
    std::string why;
    const std::optional<std::filesystem::path> file = AssetPath::Resolve(root, designerPath, why);
    if (!file) {
        errors.push_back(key + ": /: " + why);
        entries.emplace(key, nullptr);
        return nullptr;
    }
    auto controller = Get(file->string(), errors);
    // Does nothing if Get has just added the same key.
    entries.emplace(key, controller);
    return controller;
}

void AnimatorControllerCache::Clear() {
    Entries().clear();
}

}  // namespace th
