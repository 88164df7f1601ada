/*
 * Hands out the installed capture, or else a recorder built the first time it is needed and kept
 * from then on. Setting null brings that same recorder back.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/render/RecordingScreenCapture.h"

namespace th {
namespace {
ScreenCapture* g_current = nullptr;
}  // namespace

ScreenCapture& ScreenCapture::Current() {
    if (g_current) {
        return *g_current;
    }
    static RecordingScreenCapture headless;
    return headless;
}

void ScreenCapture::SetCurrent(ScreenCapture* capture) {
    g_current = capture;
}

}  // namespace th
