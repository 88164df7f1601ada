#pragma once

#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace th::test {

/// A headless scene with its tween manager; frames are the scene's 1/60 s frames.
class TweenTest : public ::testing::Test {
protected:
    Node* MakeNode(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        Node* node = scene.CreateNode(name);
        node->GetTransform().SetPosition(position);
        return node;
    }
    int Frame() const { return static_cast<int>(scene.GetTime().FrameCount()); }
    glm::vec3 Pos(const Node* node) const { return node->GetTransform().Position(); }

    Scene scene;
    TweenManager& tweens = scene.Service<TweenManager>();
};

}  // namespace th::test
