#include "engine/core/TemplateLibrary.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/TemplateLoader.h"

namespace th {
namespace {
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

TemplateRef TemplateLibrary::Load(std::string_view path, std::vector<std::string>& errors) {
    return LoadFile(path, false, errors);
}

TemplateRef TemplateLibrary::LoadScene(std::string_view path, std::vector<std::string>& errors) {
    return LoadFile(path, true, errors);
}

TemplateRef TemplateLibrary::LoadFile(std::string_view path, bool isScene, std::vector<std::string>& errors) {
    const std::filesystem::path p(path);
    const std::string full = p.is_absolute() ? p.string() : (std::filesystem::path(root_) / p).string();
    const std::string name(path);
    if (auto it = cache_.find(full); it != cache_.end()) {
        return it->second;
    }
    if (loading_.count(full)) {
        errors.push_back(name + ": /: the template refers back to itself through its references");
        return {};
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        errors.push_back(name + ": /: cannot read the file '" + full + "'");
        return {};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        errors.push_back(name + ": /: invalid JSON: " + e.what());
        return {};
    }
    loading_.insert(full);
    TemplateRef ref = Parse(name, doc, isScene, errors);
    loading_.erase(full);
    if (ref) {
        cache_[full] = ref;
    }
    return ref;
}

TemplateRef TemplateLibrary::LoadText(std::string_view name, std::string_view text, bool isScene,
                                      std::vector<std::string>& errors) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        errors.push_back(std::string(name) + ": /: invalid JSON: " + e.what());
        return {};
    }
    return Parse(std::string(name), doc, isScene, errors);
}

TemplateRef TemplateLibrary::Parse(const std::string& name, const Json& doc, bool isScene,
                                   std::vector<std::string>& errors) {
    TemplateLoader loader(*this, registry_, name, isScene);
    return TemplateRef(loader.Load(doc, errors));
}

}  // namespace th
