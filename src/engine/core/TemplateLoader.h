#pragma once

#include <string>
#include <vector>

#include "engine/core/Schema.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateInstancer.h"

namespace th {

class TemplateLibrary;

/// Reads one designer document into a `Template`: first the node structure (so that references may
/// point forward), then every component's fields. Collects every problem; any problem refuses the load.
class TemplateLoader final : public DecodeContext {
public:
    TemplateLoader(TemplateLibrary& library, const ComponentRegistry& registry, std::string file,
                   bool isScene);

    /// Null when the document has problems; they are appended to `errors` as "file: /path: what".
    std::shared_ptr<const Template> Load(const Json& doc, std::vector<std::string>& errors);

    void Error(const std::string& jsonPath, const std::string& what) override;
    int ResolveLocal(const std::string& fromJsonPath, std::string_view relativePath) override;
    std::optional<int> ResolveScenePath(std::string_view path) override;
    bool NodeHas(int nodeIndex, const std::function<bool(const Component&)>& isA) override;
    TemplateRef LoadTemplate(std::string_view path, const std::string& jsonPath) override;

private:
    struct Pending {
        Template::NodeEntry entry;
        const Json* components = nullptr;
        std::string jsonPath;
        std::string relativePath;  ///< from its top root; "" for the root itself
        int root = 0;
        std::vector<const ComponentType*> types;
    };
    void ParseNode(const Json& j, const std::string& jsonPath, int parent, const std::string& relativePath,
                   int root);
    void ParseTransformKeys(const Json& j, const std::string& jsonPath, Template::NodeEntry& e);
    void ParseComponentTypes(Pending& p);
    void DecodeComponents(Pending& p);

    TemplateLibrary& library_;
    const ComponentRegistry& registry_;
    std::string file_;
    bool isScene_;
    std::vector<Pending> nodes_;
    std::vector<std::string> problems_;
    int currentRoot_ = 0;
    /// Expands template instances first and tells where each part of the expanded document came from.
    TemplateInstancer instancer_;
};

}  // namespace th
