#include "game/troops/Layering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/troops/Footing.h"

namespace game {
namespace {

// Share of a layer's disc that soldiers fill: hexagonal packing reaches about 0.9, minus what the rim
// loses; less leaves every soldier room to be pushed into.
constexpr float kLayerFill = 0.8f;
// Area one soldier takes in hexagonal packing, per squared spacing.
constexpr float kHexArea = 0.8660254f;
// Full layers a group may fill before it is drawn smaller.
constexpr float kFullSizeLayers = 2.0f;
// Each higher layer's disc is narrower by this share of the bottom one, down to `kTopShare` of it.
constexpr float kTaper = 0.1f;
constexpr float kTopShare = 0.7f;
// Layers past which every disc is the top's: (1 - kTopShare) / kTaper.
constexpr int32_t kTaperedLayers = 3;

int32_t Fits(float room, float spacing) {
    const float fits = kLayerFill * 3.14159265f * room * room / (kHexArea * spacing * spacing);
    if (!std::isfinite(fits) || fits >= static_cast<float>(INT32_MAX)) {
        return INT32_MAX;
    }
    return std::max(1, static_cast<int32_t>(fits));
}

}  // namespace

Layering::Layering(const Footing& footing, float footRadius, size_t count)
    : _held(footing.Valid() && footRadius > 0.0f), _footRadius(std::max(footRadius, 0.0f)) {
    if (!_held) {
        return;
    }
    const int32_t full = Fits(std::max(0.0f, footing.Radius() - _footRadius), 2.0f * _footRadius + kGap);
    const float roomy = kFullSizeLayers * static_cast<float>(full);
    if (static_cast<float>(count) > roomy) {
        _scale = std::max(kLeastScale, std::cbrt(roomy / static_cast<float>(count)));
    }
    _room = std::max(0.0f, footing.Radius() - FootRadius());
}

float Layering::Room(int32_t layer) const {
    if (!_held) {
        return std::numeric_limits<float>::infinity();
    }
    return _room * std::max(kTopShare, 1.0f - kTaper * static_cast<float>(std::max(layer, 0)));
}

int32_t Layering::Holds(int32_t layer) const {
    return _held ? Fits(Room(layer), Spacing()) : INT32_MAX;
}

int32_t Layering::LayerOf(size_t index) const {
    if (!_held) {
        return 0;
    }
    size_t below = 0;
    for (int32_t layer = 0; layer < kTaperedLayers; ++layer) {
        const size_t holds = static_cast<size_t>(Holds(layer));
        if (index < below + holds) {
            return layer;
        }
        below += holds;
    }
    const size_t top = static_cast<size_t>(Holds(kTaperedLayers));
    const size_t above = (index - below) / top;
    return kTaperedLayers + static_cast<int32_t>(std::min<size_t>(above, INT32_MAX - kTaperedLayers));
}

}  // namespace game
