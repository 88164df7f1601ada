#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"

namespace th {
class Text;
}  // namespace th

namespace game {

class People;

/// Shows on `text` how many of `peoples` are alive (empty text for none), touching the text only when
/// that number differs from `shown`, which it then updates: a steady crowd costs no text change.
void ShowLiveCount(const std::vector<th::Ref<People>>& peoples, th::Text& text, int32_t& shown);

}  // namespace game
