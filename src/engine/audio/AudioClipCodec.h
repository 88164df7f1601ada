#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Schema.h"

namespace th {

/// Designer fields of clip type: the name of a clip in `AudioClipRegistry` ("click"), or null for none.
/// An unknown name is a load error. Include this header wherever such a field is described.
template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> : PlainCodec<std::shared_ptr<const AudioClip>> {
    static bool Read(const Json& j, DecodeContext& ctx, const std::string& path,
                     std::shared_ptr<const AudioClip>& out);
};

}  // namespace th
