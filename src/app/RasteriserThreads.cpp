#include "app/RasteriserThreads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace app {
namespace {
constexpr const char* kThreadsSetting = "LP_NUM_THREADS";
// Measured on a 15-core machine under Xvfb: four threads draw 450 x 800 (360,000 pixels) with 1,000
// soldiers in 12 to 14 ms a frame, as fast as fifteen, three take 17; 1080 x 2340 needs every processor.
constexpr long long kPixelsPerThread = 90000;
constexpr int kFewestThreads = 2;

bool threadsChosen = false;
glm::ivec2 threadsChosenFor{0, 0};
}  // namespace

int RasteriserThreads::ForPicture(glm::ivec2 pixels, unsigned processors) {
    const long long area = static_cast<long long>(std::max(pixels.x, 1)) * std::max(pixels.y, 1);
    const long long wanted = (area + kPixelsPerThread - 1) / kPixelsPerThread;
    const long long most = std::max<long long>(processors, 1);
    return static_cast<int>(std::clamp<long long>(wanted, std::min<long long>(kFewestThreads, most), most));
}

int RasteriserThreads::Choose(glm::ivec2 pixels) {
#ifdef __EMSCRIPTEN__
    // The page draws through the browser's WebGL, which has no such setting.
    (void)pixels;
    return 0;
#else
    if (const char* user = std::getenv(kThreadsSetting); user && !threadsChosen) {
        return std::atoi(user);
    }
    const int count = ForPicture(pixels, std::thread::hardware_concurrency());
    setenv(kThreadsSetting, std::to_string(count).c_str(), 1);
    threadsChosen = true;
    threadsChosenFor = pixels;
    return count;
#endif
}

bool RasteriserThreads::Chosen() {
    return threadsChosen;
}

glm::ivec2 RasteriserThreads::ChosenFor() {
    return threadsChosenFor;
}

}  // namespace app
