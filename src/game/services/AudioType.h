#pragma once

namespace game {

/// Which kind of sound player a `SoundManagerBase` is.
enum class AudioType {
    BGM = 0,  ///< background music
    SFX = 1,  ///< sound effects
};

}  // namespace game
