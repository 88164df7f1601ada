#include "app/WindowCommand.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <SDL2/SDL_timer.h>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/FramePacer.h"
#include "app/ViewReport.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/SdlInputSource.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlRumbleBridge.h"
#include "engine/platform/Services.h"
#include "engine/render/GlRenderService.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "game/core/GameRandom.h"
#include "game/services/DevKeys.h"

namespace app {
namespace {

// Touching pairs of a crowd of about 1,500 pressed together.
constexpr int kWindowPhysicsPool = 6144;

}  // namespace
namespace {

void PrintErrors(const std::vector<std::string>& errors, std::ostream& err) {
    for (const std::string& e : errors) {
        err << e << "\n";
    }
}

/// Undoes the process-wide installs of one run when it ends, in reverse order, whichever way it ends.
struct Installs {
    std::unique_ptr<th::SdlMixerBackend> audio;
    std::unique_ptr<th::SdlRumbleBridge> rumble;
    th::VibrationBridge* previousBridge = nullptr;
    bool library = false;
    ~Installs() {
        if (library) {
            th::TemplateLibrary::SetDefault(nullptr);
        }
        if (rumble) {
            th::Services::SetVibrationBridge(previousBridge);
        }
        if (audio) {
            th::AudioServices::SetBackend(nullptr);
        }
    }
};

/// Logs how many frames the window rendered: one line every ten seconds of play, and one for the rest
/// at the end ("window: 600 frames in 10.0 s, 60.0 fps"). Time in the background is not counted.
class FrameRateLog {
public:
    explicit FrameRateLog(double now) : start_(now) {}
    void Frame(double now) {
        ++frames_;
        if (now - start_ >= kSpan) {
            Flush(now);
        }
    }
    void Flush(double now) {
        const double span = now - start_;
        if (frames_ > 0 && span > 0.0) {
            char line[96];
            std::snprintf(line, sizeof line, "window: %lld frames in %.1f s, %.1f fps", frames_, span,
                          static_cast<double>(frames_) / span);
            th::Log::Info(line);
        }
        Restart(now);
    }
    void Restart(double now) {
        start_ = now;
        frames_ = 0;
    }

private:
    static constexpr double kSpan = 10.0;
    double start_;
    long long frames_ = 0;
};

}  // namespace

bool ParseWindowOptions(const CommandLine& cl, const std::string& command, WindowPlan& plan,
                        std::ostream& err) {
    if (auto s = cl.Get("--size"); s && !ParseWindowSize(*s, plan.window.size)) {
        err << command << ": --size must be WxH, each from 64 to 8192, got '" << *s << "'\n";
        return false;
    }
    if (auto s = cl.Get("--seed")) {
        long long v = 0;
        if (!ParseInt(*s, 0, 4294967295LL, v)) {
            err << command << ": --seed must be a whole number from 0 to 4294967295, got '" << *s << "'\n";
            return false;
        }
        plan.seed = static_cast<uint32_t>(v);
    }
    plan.dataDir = cl.Get("--data-dir");
    plan.assets = AssetsRoot(cl.Get("--assets").value_or(""));
    return true;
}

int RunWindowCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    if (!cl.positional.empty()) {
        err << "tidehop: unexpected argument '" << cl.positional[0] << "'\n(see tidehop --help)\n";
        return 2;
    }
    WindowPlan plan;
    plan.window.fullscreen = cl.Has("--fullscreen");
    plan.devKeys = cl.Has("--dev");
    if (!ParseWindowOptions(cl, "tidehop", plan, err)) {
        return 2;
    }
    return RunWindow(plan, err);
}

int RunWindow(const WindowPlan& plan, std::ostream& err) {
    RegisterAllComponents();
    game::DevKeys::SetEnabled(plan.devKeys);
    // Played in a window the crowd may grow to its limit: contacts for that many, pressed together, come
    // from Bullet's pools and not the heap.
    th::PhysicsWorld::SetPoolSize(kWindowPhysicsPool);
    // Declared first so that it goes last: the scene and every service are gone before SDL quits.
    WindowSession session;
    if (!session.Open(plan.window, err)) {
        return 1;
    }
    AppServices services(
        plan.dataDir, plan.memoryOnly ? AppServices::Default::MemoryOnly : AppServices::Default::UserDataDir);
    session.LogRasteriser();
    Installs installs;
    if (plan.sound) {
        installs.audio = std::make_unique<th::SdlMixerBackend>();
        th::AudioServices::SetBackend(installs.audio.get());
    }
    installs.rumble = std::make_unique<th::SdlRumbleBridge>();
    installs.previousBridge = &services.Vibration();
    th::Services::SetVibrationBridge(installs.rumble.get());

    th::TemplateLibrary library(plan.assets);
    th::TemplateLibrary::SetDefault(&library);
    installs.library = true;
    th::Animator::SetAssetsRoot(library.AssetsRoot());
    std::vector<std::string> errors;
    if (!th::LoadPhysicsConfig(library.AssetsRoot() + "/physics.json", errors)) {
        PrintErrors(errors, err);
        return 2;
    }
    th::TemplateRef sceneTemplate = library.LoadScene(library.AssetsRoot() + "/scene.json", errors);
    if (!sceneTemplate) {
        PrintErrors(errors, err);
        return 2;
    }
    if (plan.seed) {
        game::GameRandom::Seed(*plan.seed);
    }

    int status = 0;
    {
        th::Scene scene;
        scene.MakeActive();
        scene.GetInput().SetSource(&session.Input());
        scene.Service<th::GlRenderService>().SetRenderer(&session.Renderer());
        sceneTemplate.Get()->InstantiateRoots(scene);

        const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
        const auto seconds = [ticksPerSecond] {
            return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        };
        Uint64 last = SDL_GetPerformanceCounter();
        long long frame = 0;
        // Played in real time, frames are paced to the display's rate (60 fps without vsync), and the
        // rate reached is logged every ten seconds and at the end.
        FramePacer pacer(session.FramePeriod());
        FrameRateLog rate(seconds());
        for (;;) {
            // In the background the game stops whole: no frames, no sound, progress on disk; back
            // in front it goes on from the same instant, as if no time had passed.
            if (!plan.frames && session.Suspended()) {
                if (installs.audio) {
                    installs.audio->SetPaused(true);
                }
                th::Services::GetPrefs().Commit();
                const bool resumed = session.WaitWhileSuspended();
                if (installs.audio) {
                    installs.audio->SetPaused(false);
                }
                last = SDL_GetPerformanceCounter();
                pacer.Restart();
                rate.Restart(seconds());
                if (!resumed) {
                    break;
                }
            }
            if (!plan.frames) {
                if (const double sleep = pacer.Wait(seconds()); sleep > 0.0) {
                    SDL_Delay(static_cast<Uint32>(sleep * 1000.0));
                }
            }
            session.SyncScreenSize();
            double dt = 1.0 / 60.0;
            if (!plan.frames) {
                const Uint64 now = SDL_GetPerformanceCounter();
                dt = static_cast<double>(now - last) / ticksPerSecond;
                last = now;
            }
            scene.RunFrame(dt);
            session.Swap();
            ++frame;
            if (!plan.frames) {
                rate.Frame(seconds());
            }
            const th::Input& input = scene.GetInput();
            if (plan.frames ? frame >= *plan.frames
                            : (input.QuitRequested() || input.GetKeyDown(th::Key::Escape))) {
                break;
            }
        }
        if (!plan.frames) {
            rate.Flush(seconds());
        }
        if (!plan.capturePath.empty() && !th::ScreenCapture::Current().Capture(plan.capturePath)) {
            err << "tidehop screenshot: could not write " << plan.capturePath << "\n";
            status = 1;
        }
        if (status == 0 && !plan.labelsPath.empty() && !ViewReport::WriteJsonLines(scene, plan.labelsPath)) {
            err << "tidehop screenshot: could not write " << plan.labelsPath << "\n";
            status = 1;
        }
        scene.Service<th::GlRenderService>().SetRenderer(nullptr);
        scene.GetInput().SetSource(nullptr);
    }
    return status;
}

}  // namespace app
