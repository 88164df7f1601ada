/*
 * Gates input queries behind one shared flag, tested first, so while it is off neither query reads
 * the input at all.
 */
#include "game/services/DevKeys.h"

namespace game {
namespace {

bool gEnabled = false;

}  // namespace

bool DevKeys::Enabled() {
    return gEnabled;
}

void DevKeys::SetEnabled(bool enabled) {
    gEnabled = enabled;
}

bool DevKeys::KeyDown(const th::Input& input, th::Key key) {
    return gEnabled && input.GetKeyDown(key);
}

bool DevKeys::MiddleDown(const th::Input& input) {
    return gEnabled && input.GetPointerDown(th::PointerButton::Middle);
}

}  // namespace game
