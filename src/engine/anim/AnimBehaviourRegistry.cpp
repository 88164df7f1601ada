/*
 * Keeps behaviour classes in one process-wide map, where Add stores or replaces by name and Find
 * hands out shared ownership, so a replaced type lives on with its holders.
 */
#include "engine/anim/AnimBehaviourRegistry.h"

#include <map>

namespace th {
namespace {

using TypeMap = std::map<std::string, std::shared_ptr<const AnimBehaviourType>, std::less<>>;

TypeMap& Types() {
    static TypeMap types;
    return types;
}

}  // namespace

void AnimBehaviourRegistry::Add(std::shared_ptr<const AnimBehaviourType> type) {
    if (type) {
        Types()[type->name] = std::move(type);
    }
}

std::shared_ptr<const AnimBehaviourType> AnimBehaviourRegistry::Find(std::string_view name) {
    TypeMap& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

}  // namespace th
