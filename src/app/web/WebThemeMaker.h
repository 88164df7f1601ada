#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace app {

/// The music, "theme", made a note at a time at the sound device's own rate, so that no frame of the
/// page waits for all of it (the built-in clip, synthesized whole and then resampled by the mixer on its
/// first play, holds up one frame for about a third of a second in a browser). The notes are those of
/// `th::MakeThemeScore`, synthesized as the built-in clip's are, only at the device's rate: the piece
/// holds nothing near either rate's upper limit, so it sounds the same, and the mixer has nothing to
/// convert.
///
/// `Clip()` is the clip to register in place of the built-in one before the scene loads; asked for its
/// samples before `Step` is done, it finishes the work at once. Main thread only.
class WebThemeMaker {
public:
    /// `deviceRate`: the mixer's frames per second (from `Mix_QuerySpec`), > 0.
    explicit WebThemeMaker(int32_t deviceRate);
    ~WebThemeMaker();
    WebThemeMaker(const WebThemeMaker&) = delete;
    WebThemeMaker& operator=(const WebThemeMaker&) = delete;

    /// "theme", stereo at the device's rate, as long as the built-in clip.
    std::shared_ptr<const th::AudioClip> Clip() const { return clip_; }
    /// Works for about `budgetSeconds`, and at least one step (a note, or the final scaling). True once
    /// the samples are made; then it does nothing.
    bool Step(double budgetSeconds);

private:
    struct Work;
    std::shared_ptr<Work> work_;  // shared with the clip's maker, which may outlive this object
    std::shared_ptr<const th::AudioClip> clip_;
};

}  // namespace app
