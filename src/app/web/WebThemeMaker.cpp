/*
 * Builds the music in small steps, one note each, then a last one that scales the mix and converts
 * it to samples. `Step` runs them within a time budget; the clip's maker runs whatever remains
 * when asked for the samples. Both share one `Work`, so no note is added twice.
 */
#include "app/web/WebThemeMaker.h"

#include <SDL2/SDL.h>

#include <vector>

#include "engine/audio/BuiltinAudioClips.h"
#include "engine/audio/ToneSynth.h"

namespace app {

struct WebThemeMaker::Work {
    th::ThemeScore score = th::MakeThemeScore();
    th::ToneSynth synth;
    size_t nextNote = 0;
    std::vector<int16_t> pcm;
    bool done = false;

    // `score` is declared before `synth`, so its length is known when the synth is constructed.
    explicit Work(int32_t deviceRate) : synth(deviceRate, score.seconds, true) {}

    void StepOnce() {
        if (done) {
            return;
        }
        if (nextNote < score.notes.size()) {
            synth.AddNote(score.notes[nextNote++]);
            return;
        }
        synth.Normalize(score.peak);
        pcm = synth.ToPcm();
        synth = th::ToneSynth(synth.SampleRate(), 0.0, true);  // its buffer is no longer needed
        done = true;
    }
};

WebThemeMaker::WebThemeMaker(int32_t deviceRate) : work_(std::make_shared<Work>(deviceRate)) {
    // The frame count is read now, since the last step swaps in a zero-length synth.
    clip_ = std::make_shared<const th::AudioClip>("theme", deviceRate, 2, work_->synth.FrameCount(),
                                                  [work = work_] {
                                                      while (!work->done) {
                                                          work->StepOnce();
                                                      }
                                                      return std::move(work->pcm);
                                                  });
}

WebThemeMaker::~WebThemeMaker() = default;

bool WebThemeMaker::Step(double budgetSeconds) {
    const uint64_t start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The clock is read only between steps: with a 4 ms budget and 3 ms notes, two run, taking 6
    // ms.
    do {
        work_->StepOnce();
    } while (!work_->done &&
             static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency < budgetSeconds);
    return work_->done;
}

}  // namespace app
