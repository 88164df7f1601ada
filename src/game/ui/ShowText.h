#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/core/Notification.h"

namespace game {

/// The load label of a floating platform: "current/maximum", red when full (current >= maximum),
/// white otherwise. The platform drives it through `changeValue`; `changeTxt` sets any text. Until one
/// of them is given a value the label is blank (whatever text the template had).
///
/// The text element is the first child of the first child of the label's node. A label without it
/// logs an error at creation and shows nothing.
class ShowText : public th::Component {
public:
    /// Shows `txt`, colour unchanged. The label listens from creation on.
    Notification<const std::string&> changeTxt;
    /// Shows (current, maximum) as "c/m" in the shortest decimal form (7/10, 7.5/10). The label
    /// listens from creation on.
    Notification<float, float> changeValue;

    void Awake() override;

    /// Switches the label's own node on.
    void Show();
    /// Switches the label's own node off.
    void Hide();

    /// The text element found at creation, or null.
    th::Text* Label() const { return _text.Get(); }

private:
    void UdpateValue(float curNum, float max);
    void SetText(const std::string& txt);
    /// "<color=" + colorName + ">" + value + "</color>".
    static std::string ConvertColorRichText(const std::string& colorName, const std::string& value);

    th::Ref<th::Text> _text;
};

}  // namespace game
