#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Schema.h"
#include "game/services/SoundManagerBase.h"

namespace game {

/// The sound-effect player: plays its clips by number as one-shots that overlap each other. Sound
/// effect 0 is the button click.
class SFXManager : public SoundManagerBase<SFXManager> {
public:
    /// The sound effects by number (designer data: registered clip names).
    std::vector<std::shared_ptr<const th::AudioClip>> clip_list;

    static void Describe(th::Schema<SFXManager>& s);

    /// Plays sound effect `index` once at full volume scale over whatever already sounds, then logs
    /// "AudioManager:PlaySFX" followed by the clip's name. A number outside `clip_list` plays nothing
    /// and is logged as an error.
    void PlayClip(int32_t index);
    /// `PlayClip(index)` on `Instance`; nothing when there is no sound-effect player.
    static void Play(int32_t index);

protected:
    /// The output is set not to play by itself and not to loop.
    void Awake() override;
};

}  // namespace game
