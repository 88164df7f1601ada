#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

class Footing;

/// How a group of soldiers stands on its footing: how large each is drawn, how far apart they keep, and
/// which layer each belongs to.
///
/// Up to two full layers of a top stand at full size. A larger group is drawn smaller, every soldier
/// alike, so that it stays a low mound instead of a tower: the scale goes as the cube root of
/// (two full layers / soldiers), never below `kLeastScale`, and sizes, gaps and layer heights all shrink
/// with it. Layers fill from the list's start; each holds 0.8 of a hexagonal packing of its disc, and
/// each of the first higher layers has a disc a tenth narrower than the one below, down to 0.7 of the
/// bottom one: a mound whose every soldier has soldiers under it.
///
/// Without a footing (no platform under the group) soldiers keep full size in one layer of any size.
class Layering {
public:
    /// m a layer of full-size soldiers stands above the one below: a soldier's height.
    static constexpr float kLayerHeight = 0.6f;
    /// m left between two full-size soldiers standing side by side, beyond their bodies.
    static constexpr float kGap = 0.02f;
    /// The smallest drawn scale of a soldier.
    static constexpr float kLeastScale = 0.35f;

    /// `count` soldiers of foot radius `footRadius` (m at full size, > 0) on `footing`.
    Layering(const Footing& footing, float footRadius, size_t count);

    /// Drawn scale of every soldier, kLeastScale..1.
    float Scale() const { return _scale; }
    /// m: a soldier's foot radius as drawn.
    float FootRadius() const { return _footRadius * _scale; }
    /// m between the centres of two soldiers side by side.
    float Spacing() const { return (2.0f * _footRadius + kGap) * _scale; }
    /// m between a soldier's body and its neighbour's when packed.
    float Gap() const { return kGap * _scale; }
    /// m a layer stands above the one below.
    float LayerHeight() const { return kLayerHeight * _scale; }
    /// Soldiers `layer` (0 and up) holds, at least 1.
    int32_t Holds(int32_t layer) const;
    /// m from the footing's centre that a soldier of `layer` may stand at most.
    float Room(int32_t layer) const;
    /// The layer of the soldier at place `index` of the list.
    int32_t LayerOf(size_t index) const;

private:
    bool _held = false;  // a footing holds the group
    float _footRadius = 0.0f;
    float _scale = 1.0f;
    float _room = 0.0f;  // m: room of the bottom layer
};

}  // namespace game
