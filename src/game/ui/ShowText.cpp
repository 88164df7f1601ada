#include "game/ui/ShowText.h"

#include <charconv>

#include "engine/core/Node.h"
#include "engine/platform/Log.h"

namespace game {
namespace {

const th::Color kFullColor{1.0f, 0.0f, 0.0f, 1.0f};
const th::Color kRoomColor{1.0f, 1.0f, 1.0f, 1.0f};

// The shortest text that reads back as the same float: whole counts have no decimal part.
std::string Shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void ShowText::Awake() {
    th::Node& node = GetNode();
    th::Node* holder = node.ChildCount() > 0 ? node.GetChild(0) : nullptr;
    th::Node* textNode = holder && holder->ChildCount() > 0 ? holder->GetChild(0) : nullptr;
    _text = textNode ? textNode->GetComponent<th::Text>() : nullptr;
    if (!_text) {
        th::Log::Error("ShowText on '" + node.Name() + "' has no Text on the first child of its first child");
    } else {
        // Nothing is shown until a value is given: a template's placeholder ("0/0") is no number of
        // this level's, and a platform counts what stands on it only a moment after the start.
        _text->text.clear();
    }
    changeValue.AddListener(this, [this](float curNum, float max) { UdpateValue(curNum, max); });
    changeTxt.AddListener(this, [this](const std::string& txt) { SetText(txt); });
}

void ShowText::Show() {
    GetNode().SetActive(true);
}

void ShowText::Hide() {
    GetNode().SetActive(false);
}

void ShowText::UdpateValue(float curNum, float max) {
    th::Text* text = _text.Get();
    if (!text) {
        return;
    }
    text->color = curNum >= max ? kFullColor : kRoomColor;
    text->text = Shortest(curNum) + "/" + Shortest(max);
}

void ShowText::SetText(const std::string& txt) {
    if (th::Text* text = _text.Get()) {
        text->text = txt;
    }
}

std::string ShowText::ConvertColorRichText(const std::string& colorName, const std::string& value) {
    return "<color=" + colorName + ">" + value + "</color>";
}

}  // namespace game
