#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Schema.h"

namespace th {

/// Turns one parsed controller document into an `AnimatorController`, checking everything on the way:
/// the shape of every object (unknown keys are errors), names unique and their hashes distinct, every
/// state, parameter, clip and behaviour named known, numbers finite and in range, behaviour fields as
/// their class describes them. Every problem becomes one line `file: /json/pointer: what is wrong`; one
/// problem refuses the whole controller.
class AnimatorControllerReader final : public DecodeContext {
public:
    AnimatorControllerReader(std::string file, std::vector<std::string>& errors);
    /// The controller, or null after appending at least one error line.
    std::shared_ptr<const AnimatorController> Read(const Json& doc);

    void Error(const std::string& jsonPath, const std::string& what) override;
    /// Behaviours live in no template, so their fields cannot reference nodes or other templates.
    int ResolveLocal(const std::string& fromJsonPath, std::string_view relativePath) override;
    std::optional<int> ResolveScenePath(std::string_view path) override { return std::nullopt; }
    bool NodeHas(int nodeIndex, const std::function<bool(const Component&)>& isA) override { return false; }
    TemplateRef LoadTemplate(std::string_view path, const std::string& jsonPath) override;

private:
    /// State name -> index, for the layer being read.
    using StateIndex = std::map<std::string, int, std::less<>>;

    void ReadParameter(const Json& p, const std::string& at, AnimParameter& out);
    void ReadLayer(const Json& layer, const std::string& at, AnimLayer& out);
    void ReadState(const Json& state, const std::string& at, const StateIndex& states, AnimState& out);
    bool ReadBehaviour(const Json& behaviour, const std::string& at, AnimBehaviourEntry& out);
    bool ReadTransition(const Json& transition, const std::string& at, const StateIndex& states, bool fromAny,
                        AnimTransition& out);
    bool ReadCondition(const Json& condition, const std::string& at, AnimCondition& out);

    bool ExpectObject(const Json& j, const std::string& at, std::initializer_list<std::string_view> keys);
    /// The array at `key`, or null (an error if it is there but not an array, or required and missing).
    const Json* Array(const Json& obj, const std::string& at, std::string_view key, bool required);
    /// A required non-empty "name".
    bool Name(const Json& obj, const std::string& at, std::string& out);
    /// Reads `key` into `out` when present (a required one is an error when missing). False on error.
    template <class V>
    bool Read(const Json& obj, const std::string& at, std::string_view key, V& out, bool required = false,
              FieldConstraints limits = {});

    std::string file_;
    std::vector<std::string>& errors_;
    const AnimatorController* controller_ = nullptr;
};

}  // namespace th
