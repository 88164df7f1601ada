#include "game/ui/TextModeEffect.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Key.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/encounters/MultipleArea.h"

namespace game {
namespace {

constexpr double kShakeSeconds = 0.5;
// Five turning points per shake of 0.5 s; the tween library counts direction changes per second.
constexpr float kShakeTurnsPerSecond = 10.0f;
constexpr float kShakeRandomness = 20.0f;
const glm::vec3 kShakeStrength{0.0f, 0.0f, 0.4f};
constexpr double kHideSeconds = 0.8;
constexpr float kHiddenHeight = 1.0f;

}  // namespace

void TextModeEffect::Awake() {
    th::Node& node = GetNode();
    _meshRenderer = GetComponent<th::MeshRenderer>();
    if (th::MeshRenderer* renderer = _meshRenderer.Get()) {
        _color = renderer->material.color;
    } else {
        th::Log::Error("TextModeEffect on '" + node.Name() + "' has no MeshRenderer");
    }
    th::Node* parent = node.Parent();
    MultipleArea* gate = parent ? parent->GetComponent<MultipleArea>() : nullptr;
    if (gate) {
        gate->useDo.AddListener(this, [this] { Hide(); });
    } else {
        th::Log::Error("TextModeEffect on '" + node.Name() + "' is not a direct child of a MultipleArea");
    }
    th::ShakeSettings shake;
    shake.strength = kShakeStrength;
    shake.vibrato = kShakeTurnsPerSecond;
    shake.randomness = kShakeRandomness;
    shake.fadeOut = true;
    _tweener = GetScene().Service<th::TweenManager>().Shake(&node, kShakeSeconds, shake);
    _tweener.SetLoops(-1).SetEase(th::Ease::Linear).Pause();
}

void TextModeEffect::Update() {
    if (GetScene().GetInput().GetKeyDown(th::Key::P)) {
        Shoke(true);
    }
}

void TextModeEffect::Shoke(bool isShoke) {
    if (isShoke) {
        _tweener.Play();
    } else {
        _tweener.Pause();
    }
}

void TextModeEffect::Hide() {
    Shoke(false);
    th::TweenManager& tweens = GetScene().Service<th::TweenManager>();
    if (th::MeshRenderer* renderer = _meshRenderer.Get()) {
        const th::Ref<th::MeshRenderer> target(renderer);
        const th::Color faded{_color.r, _color.g, _color.b, 0.0f};
        tweens.To([target] { return target->material.color; },
                  [target](const th::Color& c) { target->material.color = c; }, faded, kHideSeconds,
                  renderer);
    }
    const th::Ref<th::Node> self(&GetNode());
    tweens.LocalMoveY(&GetNode(), kHiddenHeight, kHideSeconds).OnComplete([self] {
        if (th::Node* node = self.Get()) {
            node->SetActive(false);
        }
    });
}

}  // namespace game
