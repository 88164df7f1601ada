#pragma once

#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/platform/Log.h"
#include "game/services/AudioType.h"

namespace game {

/// Common part of the two sound players (`SFXManager`, `BGMManager`): the player's kind and the audio
/// output it plays on, with one static `Instance` per concrete player class `T`.
///
/// At creation the player takes the `th::AudioOutput` on its own node (a player without one plays
/// nothing and says so once in the log) and becomes `Instance` when there is no live one yet, so the
/// first player of a class created is the one that static calls reach. Players stand outside the level
/// root: clearing a level never destroys them, so they last the whole run.
template <class T>
class SoundManagerBase : public th::Component {
public:
    /// Which kind of player this is; set by the concrete class at creation.
    AudioType type = AudioType::BGM;
    /// The output on the same node, found at creation; empty when the node has none.
    th::Ref<th::AudioOutput> audiosource;

    /// The first live player of class `T`, or null.
    static T* Instance() { return instance_.Get(); }

protected:
    /// Concrete players override this and call it first.
    void Awake() override {
        audiosource = GetComponent<th::AudioOutput>();
        if (!audiosource) {
            th::Log::Warning("SoundManagerBase: '" + GetNode().Name() +
                             "' has no AudioOutput; its player plays nothing");
        }
        if (!instance_) {
            instance_ = static_cast<T*>(this);
        }
    }

private:
    static inline th::Ref<T> instance_;
};

}  // namespace game
