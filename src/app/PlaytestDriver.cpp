#include "app/PlaytestDriver.h"

#include <cmath>
#include <numbers>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "game/control/Player.h"
#include "game/core/Data.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/encounters/Boss.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/MultipleUI.h"
#include "game/platforms/AngleWindows.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/Platform.h"
#include "game/troops/PeopleTroops.h"

namespace app {
namespace {

constexpr int kTapEveryFrames = 10;
constexpr int kDragFrames = 4;
constexpr float kDragPixels = 100.0f;
// Frames a seen result may wait for the game loop to report the level-finished event.
constexpr long long kReactionFrames = 10;
// Frames a decided run may go on for the gems of picked-up diamonds to arrive and pay.
constexpr long long kPayoutFrames = 300;

}  // namespace

PlaytestDriver::PlaytestDriver(th::Scene& scene, const th::JsonLinesAnalytics& analytics, Settings settings)
    : scene_(scene),
      analytics_(analytics),
      settings_(std::move(settings)),
      analyticsSeen_(analytics.Lines().size()) {
    scene_.GetInput().SetSource(&input_);
}

PlaytestDriver::~PlaytestDriver() {
    scene_.GetInput().SetSource(nullptr);
}

glm::vec2 PlaytestDriver::DragFor(float angleDegrees, float length) {
    const double rad = static_cast<double>(angleDegrees) * std::numbers::pi / 180.0;
    return {static_cast<float>(-std::sin(rad) * length), static_cast<float>(-std::cos(rad) * length)};
}

RunReport PlaytestDriver::Run() {
    coinsAtStart_ = game::Data::GetCoin();
    runStartTime_ = scene_.GetTime().Now();
    pressAt_ = th::Screen::Size() * 0.5f;
    while (phase_ != Phase::Finished) {
        PrepareInput();
        WatchPinMeter();
        scene_.RunFrame(th::Time::kHeadlessFrameTime);
        ++frame_;
        if (settings_.afterFrame) {
            settings_.afterFrame(scene_, frame_);
        }
        if (frame_ == 1 && !FindPlayer()) {
            levelMissing_ = true;
            break;
        }
        Observe();
        if (Ended()) {
            phase_ = Phase::Finished;
        }
    }
    report_.frames = frame_;
    report_.crowd = CrowdSize();
    for (RunReport::Landing& l : report_.landings) {
        if (!l.released) {
            l.crowd = report_.crowd;
        }
    }
    if (game::Boss* boss = boss_.Get()) {
        report_.bossHp = boss->hp;
    }
    // Both counts are 32-bit; their difference may not be.
    report_.coins = static_cast<int64_t>(game::Data::GetCoin()) - static_cast<int64_t>(coinsAtStart_);
    report_.analytics = analytics_.Lines();
    if (startTime_ >= 0.0 && report_.result == "None") {
        report_.seconds = scene_.GetTime().Now() - startTime_;
    }
    return report_;
}

void PlaytestDriver::WatchPinMeter() {
    // The meter lives in the scene, switched off while not in use: look it up once, then only read it.
    if (!meterSearched_) {
        meterSearched_ = true;
        std::vector<game::MultipleUI*> meters;
        scene_.FindAll(meters, true);
        meter_ = th::Ref<game::MultipleUI>(meters.empty() ? nullptr : meters.front());
    }
    const game::MultipleUI* meter = meter_.Get();
    const bool sweeping = meter && meter->IsActiveAndEnabled() && meter->IsPlay();
    if (sweeping && meterSeenFrame_ < 0) {
        meterSeenFrame_ = frame_;
        crowdBeforePin_ = CrowdSize();
    }
    if (sweeping && frame_ - meterSeenFrame_ == PinTapFrames()) {
        input_.Press(pressAt_);
        input_.Release();
    }
    if (!sweeping && meterSeenFrame_ >= 0) {
        report_.pinBonus.push_back(CrowdSize() - crowdBeforePin_);
        meterSeenFrame_ = -1;
        ++pinUses_;
    }
}

int PlaytestDriver::PinTapFrames() const {
    return pinUses_ < settings_.pinTapFramesPerUse.size() ? settings_.pinTapFramesPerUse[pinUses_]
                                                          : settings_.pinTapFrames;
}

std::string PlaytestDriver::LossReason() {
    game::Player* player = FindPlayer();
    if (!player) {
        return "sunk";
    }
    const game::LevelManager* levels = game::LevelManager::Instance();
    const th::Node* water = levels ? levels->waterHorizontalLine.Get() : nullptr;
    const float carrierY = player->GetNode().GetTransform().Position().y;
    // Half a unit under the surface is past any platform's full-load height: the carrier went down.
    if (water && carrierY < water->GetTransform().Position().y - 0.5f) {
        return "sunk";
    }
    const game::BasePlatform* platform = player->GetCurPlatform();
    if (platform && platform->GetCurPlatformType() == game::PlatformType::Boss) {
        return "the boss won";
    }
    const auto* floating = dynamic_cast<const game::Platform*>(platform);
    if (!platform || (floating && floating->_isDistory)) {
        return "sunk";
    }
    return "outnumbered";
}

bool PlaytestDriver::DiamondsInFlight() {
    std::vector<game::Diamond*> diamonds;
    scene_.FindAll(diamonds);
    for (const game::Diamond* d : diamonds) {
        if (d->IsPick()) {
            return true;
        }
    }
    return false;
}

game::Player* PlaytestDriver::FindPlayer() {
    if (!player_.Get()) {
        player_ = th::Ref<game::Player>(scene_.FindFirst<game::Player>());
    }
    return player_.Get();
}

int PlaytestDriver::CrowdSize() {
    game::Player* player = FindPlayer();
    if (!player) {
        return 0;
    }
    const game::PeopleTroops* troops = player->GetNode().GetComponent<game::PeopleTroops>();
    return troops ? static_cast<int>(troops->peoples.size()) : 0;
}

void PlaytestDriver::PrepareInput() {
    switch (phase_) {
        case Phase::Tapping:
            // The level is loaded before the first frame's updates; the guide page takes the tap.
            if (frame_ > 0 && game::GameState::IsStateNone() && tapCooldown_-- <= 0) {
                input_.Press(pressAt_);
                input_.Release();
                tapCooldown_ = kTapEveryFrames - 1;
            }
            break;
        case Phase::Ready:
            if (routeIndex_ == 0 && startTime_ >= 0.0 &&
                !scene_.GetTime().Reached(startTime_ + settings_.idleBeforeFirstAim)) {
                break;
            }
            if (game::Player* player = FindPlayer(); player && game::GameState::IsStateStart() &&
                                                     player->isCanOperated && !player->GetInputDown()) {
                BeginAim(*player);
            }
            break;
        case Phase::Dragging:
            ++dragStep_;
            if (dragStep_ <= kDragFrames) {
                input_.MoveTo(pressAt_ + drag_ * (static_cast<float>(dragStep_) / kDragFrames));
            } else {
                input_.Release();
                ++routeIndex_;
                phase_ = Phase::Jumping;
                if (routeIndex_ >= settings_.route.size()) {
                    routeDoneTime_ = scene_.GetTime().Now();
                }
            }
            break;
        case Phase::Jumping:
        case Phase::Finished:
            break;
    }
}

void PlaytestDriver::BeginAim(game::Player& player) {
    if (routeIndex_ >= settings_.route.size()) {
        return;
    }
    game::BasePlatform* platform = player.GetCurPlatform();
    if (!platform) {
        return;
    }
    const int index = settings_.route[routeIndex_];
    const size_t count = platform->GetPlatforms().size();
    if (index < 0 || static_cast<size_t>(index) >= count ||
        static_cast<size_t>(index) >= platform->angles.size()) {
        routeProblem_ = "--route: entry " + std::to_string(routeIndex_ + 1) + " is " + std::to_string(index) +
                        ", but platform '" + platform->GetNode().Name() + "' has " + std::to_string(count) +
                        " neighbour" + (count == 1 ? "" : "s");
        phase_ = Phase::Finished;
        return;
    }
    const glm::vec2 window = platform->angles[static_cast<size_t>(index)];
    if (!std::isfinite(window.x) || !std::isfinite(window.y)) {
        // A neighbour closer than its own radius has no window; no heading selects it.
        routeProblem_ = "--route: entry " + std::to_string(routeIndex_ + 1) + ": neighbour " +
                        std::to_string(index) + " of platform '" + platform->GetNode().Name() +
                        "' has no angle window (it is closer than its radius)";
        phase_ = Phase::Finished;
        return;
    }
    // Where windows overlap the later neighbour is selected: aim into the part only this one holds.
    std::vector<bool> present;
    for (const th::Ref<game::BasePlatform>& n : platform->GetPlatforms()) {
        present.push_back(n.Get() != nullptr);
    }
    const std::optional<float> heading =
        game::AngleWindows::HeadingFor(platform->angles, static_cast<size_t>(index), present);
    if (!heading) {
        routeProblem_ = "--route: entry " + std::to_string(routeIndex_ + 1) + ": no heading on platform '" +
                        platform->GetNode().Name() + "' selects neighbour " + std::to_string(index) +
                        " (later neighbours' windows cover its own)";
        phase_ = Phase::Finished;
        return;
    }
    drag_ = DragFor(*heading, kDragPixels);
    input_.MoveTo(pressAt_);
    input_.Press(pressAt_);
    dragStep_ = 0;
    phase_ = Phase::Dragging;
}

void PlaytestDriver::Observe() {
    if (phase_ == Phase::Tapping && game::GameState::IsStateStart()) {
        startTime_ = scene_.GetTime().Now();
        report_.startCrowd = CrowdSize();
        phase_ = Phase::Ready;
        if (settings_.route.empty()) {
            routeDoneTime_ = startTime_;
        }
    }
    game::Player* player = FindPlayer();
    if (!player) {
        return;
    }
    if (!sawBoss_) {
        if (game::Boss* boss = scene_.FindFirst<game::Boss>()) {
            boss_ = th::Ref<game::Boss>(boss);
            sawBoss_ = true;
        }
    } else if (game::Boss* boss = boss_.Get()) {
        report_.bossHp = boss->hp;
    }
    // A landing is a change of the carrier's current platform; its release is the platform handing the
    // crowd back, seen as the player being allowed to operate again.
    game::BasePlatform* current = player->GetCurPlatform();
    if (current && current != lastPlatform_.Get()) {
        lastPlatform_ = th::Ref<game::BasePlatform>(current);
        report_.landings.push_back({current->GetNode().Name(), 0, false});
    }
    if (!report_.landings.empty() && !report_.landings.back().released && player->isCanOperated) {
        report_.landings.back().released = true;
        report_.landings.back().crowd = CrowdSize();
    }
    if (phase_ == Phase::Jumping) {
        if (player->isCanOperated) {
            // Still free to aim right after the release: no neighbour lay at the heading.
            routeProblem_ = "--route: entry " + std::to_string(routeIndex_) + " aimed from platform '" +
                            (current ? current->GetNode().Name() : std::string("?")) + "' started no jump";
            phase_ = Phase::Finished;
        } else {
            phase_ = Phase::Ready;  // the next aim waits for the landing platform's release
        }
    }
}

bool PlaytestDriver::Ended() {
    const double now = scene_.GetTime().Now();
    bool finishedEvent = false;
    std::string eventResult;
    const std::vector<std::string>& lines = analytics_.Lines();
    for (; analyticsSeen_ < lines.size(); ++analyticsSeen_) {
        const nlohmann::json event = nlohmann::json::parse(lines[analyticsSeen_], nullptr, false);
        if (event.is_object() && event.value("event", "") == "level_finished") {
            finishedEvent = true;
            eventResult = event.value("completed", false) ? "Pass" : "Over";
        }
    }
    if (resultFrame_ < 0) {
        // The state shows the result until the game loop's next frame step; the event follows then.
        std::string result = eventResult;
        if (game::GameState::IsStatePass()) {
            result = "Pass";
        } else if (game::GameState::IsStateOver()) {
            result = "Over";
        }
        if (!result.empty()) {
            report_.result = result;
            if (result == "Over") {
                report_.loss = LossReason();
            }
            report_.seconds = startTime_ >= 0.0 ? now - startTime_ : 0.0;
            resultFrame_ = frame_;
        }
    }
    if (resultFrame_ >= 0) {
        // Run on until the game loop has reported the end, so that the report holds its event, and until
        // diamonds picked up have paid (their gems are still flying when a level is lost soon after).
        if (!finishedEvent && frame_ - resultFrame_ < kReactionFrames) {
            return false;
        }
        return !DiamondsInFlight() || frame_ - resultFrame_ >= kPayoutFrames;
    }
    // A boss fight takes half a second a point: while it goes on, the wait for a result does not run.
    if (const game::Boss* boss = boss_.Get();
        boss && boss->isAttack && !boss->isDie && routeDoneTime_ >= 0.0) {
        routeDoneTime_ = now;
    }
    if (phase_ == Phase::Finished) {
        return true;
    }
    if (routeDoneTime_ >= 0.0 && now - routeDoneTime_ >= settings_.resultWaitSeconds) {
        return true;
    }
    // Frames count too: game time stands still while the time scale is 0, and a run must still end.
    return now - runStartTime_ >= settings_.maxSeconds ||
           static_cast<double>(frame_) * th::Time::kHeadlessFrameTime >= settings_.maxSeconds;
}

}  // namespace app
