/*
 * Runs a template's loader at most once and remembers the outcome, null included.
 */
#include "engine/core/DeferredTemplate.h"

#include "engine/platform/Log.h"

namespace th {

std::shared_ptr<const Template> DeferredTemplate::Resolve() {
    if (tried_) {
        return loaded_;
    }
    // Set before loading, so a nested call during the load returns null instead of loading again
    // without end.
    tried_ = true;
    std::vector<std::string> errors;
    std::string why;
    loaded_ = load_ ? load_(errors, why) : nullptr;
    load_ = nullptr;  // what the loader holds is not needed again
    if (!loaded_) {
        for (const std::string& line : errors) {
            Log::Error(line);
        }
        Log::Error("template '" + path_ + "' cannot be loaded: " + (why.empty() ? "it has problems" : why));
    }
    return loaded_;
}

}  // namespace th
