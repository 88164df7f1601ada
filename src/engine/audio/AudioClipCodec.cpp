/*
 * Resolves a clip name from JSON to the shared clip in the registry, reporting failures through
 * the decode context.
 */
#include "engine/audio/AudioClipCodec.h"

#include "engine/audio/AudioClipRegistry.h"

namespace th {

bool FieldCodec<std::shared_ptr<const AudioClip>>::Read(const Json& j, DecodeContext& ctx,
                                                        const std::string& path,
                                                        std::shared_ptr<const AudioClip>& out) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    // A wrong type leaves `out` untouched, whereas an unknown name leaves it null, because the
    // lookup result is assigned before it is checked.
    if (!j.is_string()) {
        ctx.Error(path, "expected the name of an audio clip, got " + schema_detail::TypeName(j));
        return false;
    }
    const std::string name = j.get<std::string>();
    out = AudioClipRegistry::Find(name);
    if (!out) {
        ctx.Error(path, "no audio clip is called '" + name + "'");
        return false;
    }
    return true;
}

}  // namespace th
