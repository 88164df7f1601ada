#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/anim/AnimBehaviourType.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Schema.h"

namespace th {

/// State behaviour classes by the name controller files use for them. Register every behaviour before
/// loading a controller that names it (an unknown name refuses the load). Main thread only.
class AnimBehaviourRegistry {
public:
    /// Registers `T` (default-constructible, derived from StateMachineBehaviour) under `name`. Its
    /// designer fields are those of its `static void Describe(Schema<T>&)`, as for components; without
    /// one it takes no fields. A second registration under the same name replaces the first;
    /// controllers already loaded keep the class they were loaded with.
    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<StateMachineBehaviour, T>,
                      "behaviours derive from StateMachineBehaviour");
        auto type = std::make_shared<AnimBehaviourType>();
        type->name = std::move(name);
        type->create = [] { return std::make_unique<T>(); };
        type->decode = [](const Json& j, DecodeContext& ctx,
                          const std::string& path) -> AnimBehaviourFieldsApplier {
            Applier<T> a = SchemaOf<T>().DecodeObject(j, ctx, path, {"type"});
            if (!a) {
                return {};
            }
            return [a = std::move(a)](StateMachineBehaviour& b, InstantiateContext& ic) {
                a(static_cast<T&>(b), ic);
            };
        };
        Add(std::move(type));
    }

    static void Add(std::shared_ptr<const AnimBehaviourType> type);
    /// The class registered as `name`, or null.
    static std::shared_ptr<const AnimBehaviourType> Find(std::string_view name);
};

}  // namespace th
