#include "engine/ui/Image.h"

#include "engine/core/Schema.h"

namespace th {

template <>
struct EnumTraits<ImageType> {
    static constexpr EnumEntry<ImageType> entries[] = {
        {"Simple", ImageType::Simple},
        {"Filled", ImageType::Filled},
    };
};

template <>
struct EnumTraits<FillMethod> {
    static constexpr EnumEntry<FillMethod> entries[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360},
    };
};

void Image::Describe(Schema<Image>& s) {
    DescribeGraphic(s);
    s.Field("sprite", &Image::sprite);
    // "type" names the component in designer data, so the image type goes by another name there.
    s.Field("imageType", &Image::type);
    s.Field("fillMethod", &Image::fillMethod);
    s.Field("fillAmount", &Image::fillAmount).Min(0).Max(1);
}

}  // namespace th
