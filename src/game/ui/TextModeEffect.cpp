/*
 * Keeps a list of everything visible on a sign, with the colours it started with, and drives it
 * with tweens. Awake builds that list, ties Hide to the parent gate's notification and creates a
 * single shake tween. Shoke only plays or pauses that tween, and Hide walks the list, so both rely
 * on Awake having run. Once Hide has finished, the node is inactive and nothing here switches it
 * back on.
 */
#include "game/ui/TextModeEffect.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Key.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/encounters/MultipleArea.h"
#include "game/services/DevKeys.h"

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
    // Starting from an empty list keeps each part listed once if Awake runs again.
    _faded.clear();
    std::vector<th::MeshRenderer*> renderers;
    node.GetComponentsInChildren<th::MeshRenderer>(renderers);
    for (th::MeshRenderer* renderer : renderers) {
        // Each entry fills one of the two references and leaves the other null; Hide picks its
        // branch by that.
        _faded.push_back({renderer, nullptr, renderer->material.color});
    }
    std::vector<th::Text*> texts;
    node.GetComponentsInChildren<th::Text>(texts);
    for (th::Text* text : texts) {
        _faded.push_back({nullptr, text, text->color});
    }
    if (_faded.empty()) {
        th::Log::Error("TextModeEffect on '" + node.Name() + "' has no MeshRenderer or Text to fade");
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
    // The tween is made once and paused at once, so the sign stays still until Shoke(true).
    _tweener = GetScene().Service<th::TweenManager>().Shake(&node, kShakeSeconds, shake);
    _tweener.SetLoops(-1).SetEase(th::Ease::Linear).Pause();
}

void TextModeEffect::Update() {
    if (DevKeys::KeyDown(GetScene().GetInput(), th::Key::P)) {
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
    // The shake stops first because it and the rise below both act on this node.
    Shoke(false);
    th::TweenManager& tweens = GetScene().Service<th::TweenManager>();
    for (const Faded& part : _faded) {
        // Red, green and blue stay as Awake found them and only alpha drops: (1, 0.5, 0, 1) ends
        // at (1, 0.5, 0, 0).
        const th::Color faded{part.color.r, part.color.g, part.color.b, 0.0f};
        if (th::MeshRenderer* renderer = part.renderer.Get()) {
            const th::Ref<th::MeshRenderer> target(renderer);
            tweens.To([target] { return target->material.color; },
                      [target](const th::Color& c) { target->material.color = c; }, faded, kHideSeconds,
                      renderer);
        } else if (th::Text* text = part.text.Get()) {
            const th::Ref<th::Text> target(text);
            tweens.To([target] { return target->color; }, [target](const th::Color& c) { target->color = c; },
                      faded, kHideSeconds, text);
        }
    }
    const th::Ref<th::Node> self(&GetNode());
    // The rise lasts as long as the fades, so the node goes off when they are due to end. The
    // callback looks the node up again, as it may be gone by then.
    tweens.LocalMoveY(&GetNode(), kHiddenHeight, kHideSeconds).OnComplete([self] {
        if (th::Node* node = self.Get()) {
            node->SetActive(false);
        }
    });
}

}  // namespace game
