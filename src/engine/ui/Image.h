#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace th {

enum class ImageType {
    Simple,  ///< the whole picture stretched over the rectangle
    Filled,  ///< only `fillAmount` of it, along `fillMethod`
};

enum class FillMethod {
    Horizontal,  ///< from the left edge
    Vertical,    ///< from the bottom edge
    Radial360,   ///< clockwise from the top
};

/// A picture (or a plain colour) filling its rectangle. Raycasts ignore the fill: the whole rectangle
/// is hit.
class Image : public Graphic {
public:
    std::string sprite;                  ///< picture name; empty: a plain rectangle of `color`
    ImageType type = ImageType::Simple;  ///< "imageType" in designer data
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  ///< 0..1; Filled only

    static void Describe(Schema<Image>& s);
};

}  // namespace th
