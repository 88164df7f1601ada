/*
 * Turns asset files into shared templates and answers repeated requests for a file from memory.
 * Requests from the program and from designer documents meet in `LoadFile`, which consults the
 * cache, the refusals and the open loads before it reads; `Parse` then does the work that
 * `LoadText` shares. Parsing builds a `TemplateLoader` that calls back into this library for
 * references, so both methods can run nested, and `loading_`, `openLoads_` and `refused_` carry
 * state across that nesting.
 */
#include "engine/core/TemplateLibrary.h"

#include <system_error>

#include "engine/core/AssetPath.h"
#include "engine/core/DeferredTemplate.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/TemplateLoader.h"
#include "engine/platform/Log.h"

namespace th {
namespace fs = std::filesystem;
namespace {
// Not owned: whoever sets it must reset it before that library is destroyed.
TemplateLibrary* g_default = nullptr;
}

TemplateLibrary::TemplateLibrary(std::string assetsRoot, const ComponentRegistry& registry)
    : root_(std::move(assetsRoot)), registry_(registry) {}

TemplateLibrary* TemplateLibrary::Default() {
    return g_default;
}
void TemplateLibrary::SetDefault(TemplateLibrary* library) {
    g_default = library;
}

void TemplateLibrary::ClearCache() {
    cache_.clear();
    refused_.clear();
    // Must go with `cache_`: `LoadReference` looks here first and would go on serving the old
    // template.
    named_.clear();
}

TemplateRef TemplateLibrary::Load(std::string_view path, std::vector<std::string>& errors) {
    const fs::path given(path);
    const fs::path file = given.is_absolute() ? given : fs::path(root_) / given;
    std::string why;
    TemplateRef ref = LoadFile(path, file, false, errors, why);
    if (ref) {
        // Entered even when `LoadFile` answered from `cache_`, so a file first loaded through a
        // reference still gets its entry.
        named_[std::string(path)] = ref;
    }
    return ref;
}

TemplateRef TemplateLibrary::LoadScene(std::string_view path, std::vector<std::string>& errors) {
    const fs::path given(path);
    const fs::path file = given.is_absolute() ? given : fs::path(root_) / given;
    std::string why;
    return LoadFile(path, file, true, errors, why);
}

TemplateRef TemplateLibrary::LoadReference(std::string_view designerPath, std::vector<std::string>& errors,
                                           std::string& why) {
    // Comes before `Resolve`, which would refuse a file outside the assets root even if the
    // program has loaded it itself.
    if (auto it = named_.find(designerPath); it != named_.end()) {
        return it->second;
    }
    const std::optional<fs::path> file = AssetPath::Resolve(root_, designerPath, why);
    if (!file) {
        return {};
    }
    return LoadFile(designerPath, *file, false, errors, why);
}

TemplateRef TemplateLibrary::Defer(std::string_view designerPath, std::vector<std::string>& errors,
                                   std::string& why) {
    if (!deferring_ || named_.count(designerPath)) {
        return LoadReference(designerPath, errors, why);
    }
    const std::optional<fs::path> file = AssetPath::Resolve(root_, designerPath, why);
    if (!file) {
        return {};
    }
    if (auto it = cache_.find(file->string()); it != cache_.end()) {
        return it->second;
    }
    std::weak_ptr<TemplateLibrary*> library = alive_;
    std::string path(designerPath);
    auto load = [library, path](std::vector<std::string>& problems,
                                std::string& reason) -> std::shared_ptr<const Template> {
        const std::shared_ptr<TemplateLibrary*> alive = library.lock();
        if (!alive) {
            reason = "the library that named it is gone";
            return nullptr;
        }
        TemplateRef loaded = (*alive)->LoadReference(path, problems, reason);
        // A loaded reference holds its template directly, never another deferred one.
        return loaded ? std::shared_ptr<const Template>(loaded.Shared()) : nullptr;
    };
    return TemplateRef(std::make_shared<DeferredTemplate>(path, std::move(load)));
}

TemplateRef TemplateLibrary::LoadFile(std::string_view name, const fs::path& file, bool isScene,
                                      std::vector<std::string>& errors, std::string& why) {
    std::error_code ec;
    // Resolves links and "..", so that two spellings of a path share one entry. When it fails, as
    // for a file that does not exist, the path as given becomes the key and `ReadText` is left to
    // find the reason.
    const fs::path canonical = fs::canonical(file, ec);
    const std::string key = ec ? file.string() : canonical.string();
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    if (auto it = refused_.find(key); it != refused_.end()) {
        why = it->second + " (reported once, above)";
        return {};
    }
    const std::string shown(name);
    // If A names B and B names A, A's key is still here while B is parsed; the second request for
    // A ends here, and B's loader reports the reason at its reference.
    if (loading_.count(key)) {
        why = "it refers back to itself through its references";
        return {};
    }
    std::string text;
    if (!AssetPath::ReadText(ec ? file : canonical, text, why)) {
        if (openLoads_ == 0) {
            errors.push_back(shown + ": /: " + why);  // a reference's loader says it with the reference
        }
        // Only inside an open load: `Parse` empties `refused_` when the outermost one ends, so an
        // entry made outside would turn down the next try without reading the file.
        if (openLoads_ > 0) {
            refused_[key] = why;
        }
        return {};
    }
    loading_.insert(key);
    TemplateRef ref = Parse(shown, text, isScene, errors);
    // Erased whatever the outcome, or after a failure the next request for the file would pass for
    // a cycle.
    loading_.erase(key);
    if (ref) {
        cache_[key] = ref;
    } else {
        why = "it has problems";
        if (openLoads_ > 0) {
            refused_[key] = why;
        }
    }
    return ref;
}

TemplateRef TemplateLibrary::LoadText(std::string_view name, std::string_view text, bool isScene,
                                      std::vector<std::string>& errors) {
    return Parse(std::string(name), text, isScene, errors);
}

TemplateRef TemplateLibrary::Parse(const std::string& name, std::string_view text, bool isScene,
                                   std::vector<std::string>& errors) {
    Json doc;
    std::string error;
    if (!JsonBounds::Parse(text, doc, error)) {
        errors.push_back(name + ": " + error);
        return {};
    }
    for (const DocumentUpgrade& upgrade : registry_.Upgrades()) {
        if (const std::string changed = upgrade.apply(doc); !changed.empty()) {
            Log::Warning(name + ": " + changed);
        }
    }
    TemplateLoader loader(*this, registry_, name, isScene);
    ++openLoads_;
    TemplateRef ref(loader.Load(doc, errors));
    // For A naming B the count runs 1, 2, 1, 0, so B's refusal lasts until A is done.
    if (--openLoads_ == 0) {
        refused_.clear();
    }
    return ref;
}

}  // namespace th
