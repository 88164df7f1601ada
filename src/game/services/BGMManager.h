#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Schema.h"
#include "game/services/SoundManagerBase.h"

namespace game {

/// The music player: one track at a time, looping. Track 0 starts by itself when the player is created.
class BGMManager : public SoundManagerBase<BGMManager> {
public:
    /// The music tracks by number (designer data: registered clip names).
    std::vector<std::shared_ptr<const th::AudioClip>> bgm_clip_list;

    static void Describe(th::Schema<BGMManager>& s);

    /// Makes track `index` the output's clip and plays it from the start, looping, in place of the
    /// track that was playing; then logs "AudioManager:PlayBgm" followed by the clip's name. A number
    /// outside `bgm_clip_list` changes nothing and is logged as an error.
    void PlayBgm(int32_t index);
    /// `PlayBgm(index)` on `Instance`; nothing when there is no music player.
    static void PlayBgmClip(int32_t index);

protected:
    /// The output is set to play by itself and to loop, then track 0 starts.
    void Awake() override;
};

}  // namespace game
