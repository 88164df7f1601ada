#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Sequence.h"

namespace th {
class Image;
class RectTransform;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The tutorial's hand on the UI canvas. It belongs to the UI and outlives levels; the level's `Guide`
/// drives it.
///
/// `Play` acts out one aiming drag in 2.6 s of game time: the hand appears at its pivot and pulls down
/// to `downPosTran`'s height (0.5 s, with `imgDownLine`), pauses (0.3 s, `imgSliderLine` from here on),
/// the pivot `centerTran` swings to +`_angle`, to -`_angle` and to the target angles (0.5 s each,
/// linear, the shortest way), holds (0.3 s), and the hand and line vanish before `callBack` runs.
/// While the hand plays and this object is on, every frame sends `mDir` the pivot's world up
/// direction times `dis` = `value` x |hand's anchored height|, so the aim grows with the pull and
/// turns with the swings. Switching this object off (`Stop`) hides the hand at once; the timeline
/// keeps running unseen and still ends with `callBack`. Everything counts game time.
///
/// Expected set-up: `hand` (a child of `centerTran`, anchored at its centre) and the two lines are
/// under this object; a missing `hand` or `centerTran` makes `Play` a logged error that plays nothing.
class GuideUI : public th::Component {
public:
    /// The pivot that turns; the hand hangs under it.
    th::Ref<th::RectTransform> centerTran;
    /// The hand picture.
    th::Ref<th::RectTransform> hand;
    /// Its anchored height is how far down the hand pulls.
    th::Ref<th::RectTransform> downPosTran;
    /// Shown while the hand pulls down.
    th::Ref<th::Image> imgDownLine;
    /// Shown while the hand swings.
    th::Ref<th::Image> imgSliderLine;
    /// Where the aim vector is sent each frame; set by `Play`, cleared by `OnInitialize`.
    std::function<void(const glm::vec3&)> mDir;
    /// The aim length sent with the direction.
    float dis = 0.0f;
    /// From the hand's pull distance (canvas units) to the aim length.
    float value = 0.3f;

    static void Describe(th::Schema<GuideUI>& s);

    /// Sends the aim while the hand plays.
    void Update() override;

    /// Hides the hand and both lines and forgets `mDir`.
    void OnInitialize();
    /// Switches this object on.
    void Show();
    /// Switches this object off.
    void Stop();
    /// Runs one demonstration ending at Euler angles `target` (degrees) and then calls `callBack`.
    /// A demonstration still running is dropped, its `callBack` never called.
    void Play(std::function<void(const glm::vec3&)> mDir, const glm::vec3& target,
              std::function<void()> callBack);

private:
    void SetLine(const th::Ref<th::Image>& line, bool shown);
    void End(const std::function<void()>& callBack);

    /// Degrees of each side swing.
    float _angle = 44.43f;
    /// The hand is animating and the aim is being driven.
    bool _isPlay = false;
    th::Sequence _sequence;
};

}  // namespace game
