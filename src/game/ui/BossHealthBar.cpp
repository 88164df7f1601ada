/*
 * Drives the boss's bar from the boss's own state. LateUpdate looks for a boss while it holds
 * none, records that boss's health as the full mark, then sets visibility, fill and title from the
 * current values. When the held reference comes up empty, the bar hides and the search resumes, so
 * a boss found later gets a full mark of its own.
 */
#include "game/ui/BossHealthBar.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/encounters/Boss.h"

namespace game {
namespace {

constexpr int kSearchFrames = 30;

}  // namespace

void BossHealthBar::Describe(th::Schema<BossHealthBar>& s) {
    s.Field("frame", &BossHealthBar::frame).Doc("switched on during the fight");
    s.Field("fill", &BossHealthBar::fill).Doc("filled image: the health left");
    s.Field("title", &BossHealthBar::title);
}

void BossHealthBar::Awake() {
    if (!frame || !fill || !title) {
        th::Log::Error("BossHealthBar on '" + GetNode().Name() + "' needs frame, fill and title");
    }
    Show(false);
}

void BossHealthBar::LateUpdate() {
    Boss* boss = _boss.Get();
    if (!boss) {
        Show(false);
        // The wait starts at 0, so the first frame searches at once; after a miss, 29 frames
        // return here and the 30th searches again.
        if (--_searchWait > 0) {
            return;
        }
        _searchWait = kSearchFrames;
        boss = GetScene().FindFirst<Boss>();
        if (!boss) {
            return;
        }
        _boss = boss;
        _fullHp = boss->hp;
        _fullShown = boss->HealthShown();
        _titleHp = -1;  // forces the title below
    }
    Show(boss->isAttack || boss->isDie);
    // First seen with 30 health and now at 23, the boss gives about 0.77. A full mark of zero
    // shows a full bar instead of dividing by it.
    const float fraction = _fullHp > 0.0f ? std::clamp(boss->hp / _fullHp, 0.0f, 1.0f) : 1.0f;
    _shown = boss->isDie ? 0.0f : fraction;
    if (th::Image* image = fill.Get()) {
        image->fillAmount = _shown;
    }
    // The number is the one over the boss, so the bar and the boss never disagree.
    if (const int32_t left = boss->HealthShown(); left != _titleHp) {
        _titleHp = left;
        if (th::Text* text = title.Get()) {
            text->text = boss->isDie ? std::string("DEFEATED")
                                     : "BOSS " + std::to_string(left) + "/" + std::to_string(_fullShown);
        }
    }
}

void BossHealthBar::Show(bool on) {
    th::Node* node = frame.Get();
    if (node && node->ActiveSelf() != on) {
        node->SetActive(on);
    }
}

}  // namespace game
