#include "engine/anim/AnimatorControllerCache.h"

#include <map>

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
    entries.emplace(path, controller);
    return controller;
}

void AnimatorControllerCache::Clear() {
    Entries().clear();
}

}  // namespace th
