#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateRef.h"

namespace th {

/// Loads designer files from one assets folder and keeps each loaded template by its path.
///
/// A template file is one node object:
///   {"name", "tag", "layer" (name or index), "active", "position" [x,y,z], "rotation" [x,y,z] (Euler
///    degrees), "scale" [x,y,z] or a number, "components": [{"type": "ClassName", "enabled": bool,
///    ...fields}], "children": [nodes]}
/// A scene file is {"nodes": [root nodes]} and may also use "scene:/Root/Child" references.
/// Every problem is reported as "file: /json/path: what is wrong"; a file with any problem is refused
/// whole and nothing is cached for it.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::string assetsRoot,
                             const ComponentRegistry& registry = ComponentRegistry::Default());

    /// The library that "template:" references and game code use unless given another.
    static TemplateLibrary* Default();
    static void SetDefault(TemplateLibrary* library);

    const std::string& AssetsRoot() const { return root_; }
    /// `path` is relative to the assets root. On failure returns empty and appends to `errors`.
    TemplateRef Load(std::string_view path, std::vector<std::string>& errors);
    TemplateRef LoadScene(std::string_view path, std::vector<std::string>& errors);
    /// Loads from text (tests, tools); `name` stands for the file in messages and is not cached.
    TemplateRef LoadText(std::string_view name, std::string_view text, bool isScene,
                         std::vector<std::string>& errors);
    void ClearCache() { cache_.clear(); }

private:
    TemplateRef LoadFile(std::string_view path, bool isScene, std::vector<std::string>& errors);
    TemplateRef Parse(const std::string& name, const Json& doc, bool isScene,
                      std::vector<std::string>& errors);
    friend class TemplateLoader;

    std::string root_;
    const ComponentRegistry& registry_;
    std::map<std::string, TemplateRef, std::less<>> cache_;
    std::set<std::string, std::less<>> loading_;
};

}  // namespace th
