#include "engine/core/ComponentRegistry.h"

namespace th {

const Component& ComponentType::Prototype() const {
    if (!prototype_) {
        prototype_ = create();
    }
    return *prototype_;
}

ComponentRegistry& ComponentRegistry::Default() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

}  // namespace th
