/*
 * Keeps a queue of switched-off soldiers ahead of demand. SetGoal fixes the size and the pace,
 * Fill builds at most that many a call, and Take moves the cursor `_next` through `_ready` instead
 * of erasing entries. The goal drops with the entries taken, so Fill does not build replacements
 * for soldiers already handed out.
 */
#include "game/troops/SoldierReserve.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateRef.h"
#include "game/troops/People.h"

namespace game {

size_t SoldierReserve::Ready() const {
    size_t ready = 0;
    for (size_t i = _next; i < _ready.size(); ++i) {
        ready += _ready[i] ? 1 : 0;
    }
    return ready;
}

void SoldierReserve::SetGoal(size_t ready, int frames, int least) {
    _goal = ready;
    const size_t have = _ready.size() - _next;
    const size_t missing = ready > have ? ready - have : 0;
    _ready.reserve(_ready.size() + missing);
    const size_t calls = static_cast<size_t>(std::max(1, frames));
    // Rounds up so that the calls asked for are enough: 10 missing in 3 calls gives (10 + 2) / 3 =
    // 4 a call.
    _perFill = std::max(static_cast<size_t>(std::max(0, least)), (missing + calls - 1) / calls);
}

int SoldierReserve::Fill(th::Scene& scene, const th::TemplateRef& soldier, th::Node& parent) {
    if (_broken || !soldier) {
        return 0;
    }
    const size_t ready = _ready.size() - _next;
    if (ready >= _goal) {
        return 0;
    }
    int made = 0;
    for (size_t i = 0; i < std::min(_goal - ready, _perFill); ++i) {
        th::Node* node = soldier.Instantiate(scene, &parent);
        if (!node) {
            _broken = true;
            break;
        }
        if (!node->GetComponent<People>() || !node->ActiveSelf()) {
            // Not a soldier this reserve can hand out as a copy would be: the crowd copies it itself.
            scene.Destroy(node);
            _broken = true;
            break;
        }
        node->SetActive(false);
        _ready.emplace_back(node);
        ++made;
    }
    return made;
}

th::Node* SoldierReserve::Take() {
    while (_next < _ready.size()) {
        th::Node* node = _ready[_next].Get();
        ++_next;
        if (_goal > 0) {
            --_goal;
        }
        // The cursor rewinds only once the queue is drained; until then the entries already handed
        // out stay in front of it.
        if (_next == _ready.size()) {
            _ready.clear();  // keeps its room
            _next = 0;
        }
        if (!node || node->IsDestroying()) {
            continue;
        }
        return node;
    }
    return nullptr;
}

}  // namespace game
