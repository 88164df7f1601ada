#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimLayer.h"
#include "engine/anim/AnimParameter.h"

namespace th {

class AnimatorControllerReader;

/// Designer data of an animation state machine: parameters and layers of states and transitions.
/// Immutable once loaded and shared by every animator that uses it. Only `Load` and `FromText` make
/// one, and they refuse a file with any problem, so every index inside is valid.
///
/// A controller file is one object (keys not listed here are errors; [..] marks optional keys with
/// their defaults):
///   "parameters": [{"name", "type": "bool" | "trigger" | "float" | "int", ["default": false / 0]}]  [[]]
///   "layers": [{"name", "defaultState": state name, "states": [state...],
///               ["anyStateTransitions": [transition... (may also say "canTransitionToSelf": false)]]}]
///   state: {"name", ["clip": registered clip name], ["length": seconds > 0, default the clip's; needed
///           without a clip], ["loop": false], ["speed": >= 0, 1], ["behaviours": [{"type": registered
///           behaviour name, ...its fields}]], ["transitions": [transition...]]}
///   transition: {"to": state name, ["conditions": [condition...]], ["hasExitTime": false],
///                ["exitTime": normalized >= 0, 1], ["duration": >= 0, 0], ["fixedDuration": true]};
///                it needs conditions or an exit time
///   condition: {"param": name} for a trigger (set) or a bool (true); {"param", "is": true/false} for a
///              bool; {"param", "greater" | "less": number} for a float; for an int also "equals" or
///              "notEquals": integer
/// Names are unique within their list (states within their layer) and so are their hashes.
class AnimatorController {
public:
    /// Reads and checks the controller file at `path`. On any problem, appends one line per problem as
    /// `path: /json/pointer: what is wrong` to `errors` and returns null; nothing is half loaded.
    static std::shared_ptr<const AnimatorController> Load(const std::string& path,
                                                          std::vector<std::string>& errors);
    /// The same from JSON text; `file` names it in error lines.
    static std::shared_ptr<const AnimatorController> FromText(std::string_view text, const std::string& file,
                                                              std::vector<std::string>& errors);

    const std::string& File() const { return file_; }
    const std::vector<AnimParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimLayer>& Layers() const { return layers_; }
    /// Index of the parameter whose name hashes to `hash`, or -1.
    int FindParameter(int hash) const;

private:
    friend class AnimatorControllerReader;
    AnimatorController() = default;

    std::string file_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimLayer> layers_;
};

}  // namespace th
