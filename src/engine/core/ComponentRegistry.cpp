/*
 * Looks up component types by name and keeps the ordered list of document upgrades.
 */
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

void ComponentRegistry::AddUpgrade(DocumentUpgrade upgrade) {
    for (DocumentUpgrade& u : upgrades_) {
        if (u.name == upgrade.name) {
            // Replacing in place keeps the step's position: adding B again to A, B, C leaves that
            // order.
            u = std::move(upgrade);
            return;
        }
    }
    upgrades_.push_back(std::move(upgrade));
}

}  // namespace th
