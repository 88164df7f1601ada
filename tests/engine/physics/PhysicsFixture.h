#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"

namespace th::test {

/// Each node's physics hooks, as lines "enter Other", "stay Other", "exit Other", "hit Other".
using EventLog = std::map<std::string, std::vector<std::string>>;

/// Records every trigger and contact hook of its node into a shared log.
class PhysicsRecorder : public Component {
public:
    EventLog* log = nullptr;
    std::vector<Collision> hits;

    void OnTriggerEnter(Collider& other) override { Record("enter", other); }
    void OnTriggerStay(Collider& other) override { Record("stay", other); }
    void OnTriggerExit(Collider& other) override { Record("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        hits.push_back(c);
        Record("hit", *c.collider);
    }

private:
    void Record(const char* what, Collider& other) {
        // Reading the other node proves the collider is alive (the sanitizer build checks it).
        (*log)[GetNode().Name()].push_back(std::string(what) + " " + other.GetNode().Name());
    }
};

/// Runs of the same line collapse to "line xN" so that sequences read as enter, stay xN, exit.
inline std::vector<std::string> Runs(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < lines.size()) {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i]) {
            ++j;
        }
        out.push_back(j - i == 1 ? lines[i] : lines[i] + " x" + std::to_string(j - i));
        i = j;
    }
    return out;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsConfig::Reset();
        Layers::Reset();
    }
    void TearDown() override {
        PhysicsConfig::Reset();
        Layers::Reset();
    }

    PhysicsWorld& World() { return scene.Service<PhysicsWorld>(); }

    Node* MakeNode(const std::string& name, const glm::vec3& position, Node* parent = nullptr) {
        Node* n = scene.CreateNode(name, parent);
        n->GetTransform().SetLocalPosition(position);
        return n;
    }
    template <class C>
    C* Add(Node* n) {
        return n->AddComponent<C>();
    }
    BoxCollider* AddBox(Node* n, const glm::vec3& size, bool trigger = false) {
        auto* b = n->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return b;
    }
    SphereCollider* AddSphere(Node* n, float radius, bool trigger = false) {
        auto* s = n->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        s->SetTrigger(trigger);
        return s;
    }
    CapsuleCollider* AddCapsule(Node* n, float radius, float height) {
        auto* c = n->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        return c;
    }
    PhysicsRecorder* Record(Node* n) {
        auto* r = n->AddComponent<PhysicsRecorder>();
        r->log = &log;
        return r;
    }
    std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> out;
        for (const Collider* c : colliders) {
            out.push_back(c->GetNode().Name());
        }
        return out;
    }
    /// Frames until `steps` fixed steps have run (headless frames are 1/60 s, steps 0.02 s).
    void RunSteps(int steps) {
        const uint64_t target = World().Stats().steps + static_cast<uint64_t>(steps);
        while (World().Stats().steps < target) {
            scene.RunFrames(1);
        }
    }

    EventLog log;
    Scene scene;
};

}  // namespace th::test
