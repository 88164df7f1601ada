#pragma once

#include <glm/glm.hpp>

namespace app {

/// How many threads Mesa's software rasteriser draws the window with. Left alone it starts one per
/// processor, and every thread wakes for each of a frame's passes whatever the picture's size: at
/// 450 x 800 on 15 processors the fan-out alone costs a third of a core (60 fps on 1.2 to 1.4 cores, on
/// 0.9 to 1.0 with four threads, which draw as fast). So the window asks for as many as its picture needs
/// to keep 60 fps: one per 90,000 pixels, at least two and at most one per processor.
///
/// The driver reads its setting (`LP_NUM_THREADS`) once, when the display's first GL context is made:
/// `Choose` goes after SDL's video is started and before the window is created, and the count holds for
/// that display's life. A count the user set in the environment is kept. Drivers other than Mesa's
/// software ones ignore the setting. Called from the main thread before any other thread exists.
class RasteriserThreads {
public:
    /// The thread count for a picture of `pixels` (width, height; each at least 1) on `processors`
    /// processors (0: unknown, taken as 1).
    static int ForPicture(glm::ivec2 pixels, unsigned processors);

    /// Sets the driver's count for a window of `pixels` drawable pixels unless the user set one.
    /// Returns the count in effect: the user's (which may be one the driver rejects) or the one chosen.
    /// In the browser build nothing is set (0): the page draws through the browser's WebGL.
    static int Choose(glm::ivec2 pixels);

    /// True when the count in effect was chosen by `Choose` (not by the user).
    static bool Chosen();

    /// The picture size the chosen count was chosen for ({0, 0} when none was chosen).
    static glm::ivec2 ChosenFor();
};

}  // namespace app
