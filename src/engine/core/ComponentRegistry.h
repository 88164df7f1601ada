#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DocumentUpgrade.h"
#include "engine/core/Schema.h"

namespace th {

/// A component class that designer files may name.
struct ComponentType {
    std::string name;
    unsigned hookMask = 0;
    std::function<std::unique_ptr<Component>()> create;
    /// Decodes the designer fields of one component entry (without "type" and "enabled").
    std::function<Applier<Component>(const Json&, DecodeContext&, const std::string&)> decode;
    /// True when `field` is one of the class's designer fields.
    std::function<bool(std::string_view)> hasField;
    /// A detached default instance, made on first use, for type checks of references at load time.
    const Component& Prototype() const;

private:
    mutable std::unique_ptr<Component> prototype_;
};

/// Maps class names in designer files to component classes. Registration is explicit (see
/// `RegisterEngineComponents` and the game's own list), so nothing depends on static initialisation.
class ComponentRegistry {
public:
    /// The registry that loading uses unless given another.
    static ComponentRegistry& Default();

    template <class T>
    void Register(std::string name);
    const ComponentType* Find(std::string_view name) const;
    const std::map<std::string, ComponentType, std::less<>>& Types() const { return types_; }

    /// Adds a step that every document loaded with this registry goes through, in the order added.
    void AddUpgrade(DocumentUpgrade upgrade);
    const std::vector<DocumentUpgrade>& Upgrades() const { return upgrades_; }

private:
    std::map<std::string, ComponentType, std::less<>> types_;
    std::vector<DocumentUpgrade> upgrades_;
};

template <class T>
void ComponentRegistry::Register(std::string name) {
    ComponentType t;
    t.name = name;
    t.hookMask = HookMaskOf<T>();
    t.create = [] { return std::make_unique<T>(); };
    t.decode = [](const Json& j, DecodeContext& ctx, const std::string& path) -> Applier<Component> {
        Applier<T> a = SchemaOf<T>().DecodeObject(j, ctx, path, {"type", "enabled"});
        if (!a) {
            return {};
        }
        return [a = std::move(a)](Component& c, InstantiateContext& ic) { a(static_cast<T&>(c), ic); };
    };
    t.hasField = [](std::string_view field) {
        for (const auto& f : SchemaOf<T>().Fields()) {
            if (f.name == field) {
                return true;
            }
        }
        return false;
    };
    types_[name] = std::move(t);
}

}  // namespace th
