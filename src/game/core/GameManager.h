#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Schema.h"
#include "engine/render/Camera.h"
#include "game/core/GameState.h"
#include "game/core/MonoSingleton.h"

template <>
struct th::EnumTraits<game::GameState::StatrList> {
    static constexpr th::EnumEntry<game::GameState::StatrList> entries[] = {
        {"None", game::GameState::StatrList::None},   {"Start", game::GameState::StatrList::Start},
        {"Pass", game::GameState::StatrList::Pass},   {"Over", game::GameState::StatrList::Over},
        {"Pause", game::GameState::StatrList::Pause}, {"Loading", game::GameState::StatrList::Loading},
    };
};

namespace game {

class CameraFollow;

/// The game loop of the scene, one per scene (`GameManager::Instance()`).
///
/// Before its first frame it loads the saved level. Each frame it reacts once to a level that has just
/// ended: the frame step that sees `Over` (or `Pass`) triggers the haptic, reports the level-finished
/// event with the saved index, sets the state back to `None` and asks for the fail (or success) page
/// 2 seconds of scaled game time later. The page timers are guarded by the scene's `UIManager`, which
/// outlives levels: a cleared level never cancels a pending page, and a page never outlives its UI.
/// The frame rate (60 per second) and the single-pointer input are fixed by the engine's frame loop
/// and input layer, so nothing is set here at creation.
class GameManager : public MonoSingleton<GameManager> {
public:
    /// The main camera; it carries the `CameraFollow` that levels drive.
    th::Ref<th::Camera> mainCamera;
    /// Copy of the global state, refreshed at the start of every frame step; for display only.
    GameState::StatrList gameState = GameState::StatrList::None;

    static void Describe(th::Schema<GameManager>& s);

    /// The follower on `mainCamera`, or null (logged) when the camera or its follower is missing.
    CameraFollow* GetCameraFloFollow() const;

    /// Loads the saved level (`Data::GetCurLevel`), then sets the state to `None`.
    void Start() override;
    /// The end-of-level reaction, at most once per `Pass` or `Over`.
    void Update() override;

private:
    /// Made on first use and reused, so an end of level allocates no new callbacks.
    static const std::function<void()>& SuccessCallback();
    static const std::function<void()>& FailCallback();
    void ShowPageLater(const std::function<void()>& callback);
};

}  // namespace game
