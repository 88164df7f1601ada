/*
 * Plays clips on mixer channels, or passes every voice call to the silent fallback when the
 * constructor could not open a device. Starting a voice fetches the clip's cached chunk, or builds
 * one from an in-memory WAV image, then picks an idle channel and records the new voice id against
 * it. Later calls search that table to turn an id back into a channel. The mixer itself decides
 * when a voice has ended, so the table is always read together with the channel's playing state.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/platform/Log.h"

namespace th {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// About 23 ms at 44.1 kHz: short enough that a click follows the tap, long enough not to starve.
constexpr int kDeviceBufferFrames = 1024;

// Little-endian, as RIFF files are.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Low byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A RIFF/WAVE image of the clip, so that the mixer converts it to whatever format the device took.
std::vector<uint8_t> WavImage(const AudioClip& clip) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * sizeof(int16_t));
    const uint32_t channels = static_cast<uint32_t>(clip.Channels());
    const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data header (36 in all) and the samples.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);  // format chunk size
    PutLe(out, 1, 2);   // integer PCM
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);                 // frames per second
    // Two bytes per sample: 22050 Hz stereo gives 88200.
    PutLe(out, rate * channels * 2, 4);  // bytes per second
    PutLe(out, channels * 2, 2);         // bytes per frame
    PutLe(out, 16, 2);                   // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (int16_t s : clip.Samples()) {
        PutLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

int MixerVolume(float volume) {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    // The mixer takes whole steps from 0 to 128, so 0.5 gives 64 and 0.3 gives 38 (from 38.4).
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

SdlMixerBackend::SdlMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
        return;
    }
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
        Log::Warning(std::string("Audio: the sound device did not open (") + Mix_GetError() +
                     "); playing silently");
        // Balances the successful init above, since the destructor does nothing while `open_` is
        // false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // Reserving only affects channels the mixer picks itself; Start names its channel, so it is
    // FreeChannel that keeps loops and one-shots apart.
    Mix_ReserveChannels(kLoopChannels);
    channelVoice_.assign(kChannels, 0);
    open_ = true;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (!open_) {
        return;
    }
    // Every channel stops before its chunk is freed: the mixer must not read freed samples.
    Mix_HaltChannel(-1);
    for (auto& [clip, cached] : chunks_) {
        Mix_FreeChunk(cached.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VoiceId SdlMixerBackend::Start(const VoiceRequest& request) {
    if (!open_) {
        return fallback_.Start(request);
    }
    if (!request.clip) {
        Log::Error("Audio: a voice without a clip was not started");
        return 0;
    }
    Mix_Chunk* chunk = ChunkFor(request.clip);
    if (!chunk) {
        return 0;
    }
    const int channel = FreeChannel(request.loop);
    if (channel < 0) {
        Log::Warning("Audio: every " + std::string(request.loop ? "looping" : "one-shot") +
                     " channel is busy; '" + request.clip->Name() + "' was dropped");
        return 0;
    }
    // The volume goes first so that the voice never sounds at the channel's previous level.
    Mix_Volume(channel, MixerVolume(request.volume));
    if (Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0) < 0) {
        Log::Warning("Audio: '" + request.clip->Name() + "' did not start (" + Mix_GetError() + ")");
        return 0;
    }
    // Recorded only once playback has begun. This replaces the id of the finished voice that last
    // used the channel, so that old id is no longer found.
    channelVoice_[channel] = nextId_++;
    return channelVoice_[channel];
}

void SdlMixerBackend::Stop(VoiceId voice) {
    if (!open_) {
        fallback_.Stop(voice);
        return;
    }
    const int channel = ChannelOf(voice);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
        channelVoice_[channel] = 0;
    }
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
    if (!open_) {
        fallback_.SetVolume(voice, volume);
        return;
    }
    const int channel = ChannelOf(voice);
    if (channel >= 0) {
        Mix_Volume(channel, MixerVolume(volume));
    }
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) const {
    if (!open_) {
        return fallback_.IsPlaying(voice);
    }
    return ChannelOf(voice) >= 0;
}

void SdlMixerBackend::Advance(double seconds) {
    if (!open_) {
        // Only the fallback needs the clock; an open mixer plays on by itself.
        fallback_.Advance(seconds);
    }
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
        return it->second.chunk;
    }
    const std::vector<uint8_t> wav = WavImage(*clip);
    // The 1 makes the mixer close the stream after loading. The chunk has its own converted
    // samples, so `wav` may go when this returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        Log::Warning("Audio: '" + clip->Name() + "' could not be converted (" + Mix_GetError() + ")");
        return nullptr;
    }
    // The cache holds the clip as well as the chunk: the key is a bare address, which a new clip
    // could reuse if this one were destroyed. Failed conversions are not cached, so the next start
    // tries again.
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
}

int SdlMixerBackend::FreeChannel(bool loop) const {
    // Loops search channels 0 to 3 and one-shots 4 to 31, taking the lowest idle one.
    const int first = loop ? 0 : kLoopChannels;
    const int end = loop ? kLoopChannels : kChannels;
    for (int channel = first; channel < end; ++channel) {
        if (Mix_Playing(channel) == 0) {
            return channel;
        }
    }
    return -1;
}

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
    // 0 marks channels that have no voice, so it must not be looked up as an id.
    if (voice == 0) {
        return -1;
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        // A channel that has finished keeps its last voice's id; the voice still counts as ended.
        if (channelVoice_[channel] == voice) {
            return Mix_Playing(channel) != 0 ? channel : -1;
        }
    }
    return -1;
}

void SdlMixerBackend::SetPaused(bool paused) {
    if (!open_) {
        return;
    }
    if (paused) {
        // -1 addresses every channel. A paused channel still reports as playing, so FreeChannel
        // does not give it to another voice.
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace th
