#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"

namespace th::test {

/// A controller from JSON text that must load; a failed load fails the test with its error lines.
inline std::shared_ptr<const AnimatorController> ControllerFrom(std::string_view json) {
    std::vector<std::string> errors;
    auto controller = AnimatorController::FromText(json, "test.json", errors);
    for (const std::string& e : errors) {
        ADD_FAILURE() << e;
    }
    return controller;
}

/// One scene with one node carrying an Animator that plays `json`.
struct AnimatorRig {
    explicit AnimatorRig(std::string_view json) {
        node = scene.CreateNode("Soldier");
        animator = node->AddComponent<Animator>();
        animator->SetController(ControllerFrom(json));
    }
    std::string State(int layer = 0) const {
        const AnimatorStateInfo info = animator->GetCurrentStateInfo(layer);
        for (const AnimState& s : animator->GetController()->Layers()[layer].states) {
            if (info.IsName(s.name)) {
                return s.name;
            }
        }
        return "<none>";
    }
    double Time(int layer = 0) const { return animator->GetCurrentStateInfo(layer).normalizedTime; }

    Scene scene;
    Node* node = nullptr;
    Animator* animator = nullptr;
};

}  // namespace th::test
