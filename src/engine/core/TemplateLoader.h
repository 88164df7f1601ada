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
///
/// Bounded: the node tree is walked with an explicit stack and refused below `JsonBounds::kMaxNodeDepth`
/// levels; every value a key or a field reads is refused when nested deeper than
/// `JsonBounds::kMaxValueDepth`; values and names are quoted only as excerpts; at most
/// `JsonBounds::kMaxProblemsPerFile` problems are listed, then "… and N more". A reference that more
/// than one node matches (siblings of the same name) is refused, as is a node whose placement, combined
/// with its parents' in the template, is not finite.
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
    TemplateRef DeferTemplate(std::string_view path, const std::string& jsonPath) override;
    int CurrentNode() const override { return currentNode_; }
    std::string AssetsRoot() const override;

private:
    /// A node read so far. Its JSON path and its path of names are not stored but walked up from its
    /// parent when needed: stored whole, they would take the depth times the nodes of a file.
    struct Pending {
        Template::NodeEntry entry;
        const Json* components = nullptr;
        std::string step;      ///< its JSON path from its parent's ("/children/3"), or its root's path
        std::string pathName;  ///< its name in paths of names ("Node" when it has none or it is too long)
        int root = 0;
        std::vector<int> children;
        std::vector<const ComponentType*> types;
    };
    /// A node and everything below it, in creation order (depth first, node first).
    void ParseTree(const Json& j, const std::string& jsonPath, int root);
    /// One node's own keys; its index in `nodes_`, or -1 when it is not a node object.
    int ParseNode(const Json& j, const std::string& jsonPath, std::string step, int parent,
                  std::string pathName, int root);
    /// The JSON path of node `index` in the expanded document.
    std::string JsonPathOf(int index) const;
    /// Nodes named by `relativePath` ("A/B") from any of `from`, going down.
    std::vector<int> Walk(std::vector<int> from, std::string_view relativePath) const;
    void ParseOwnKeys(const Json& j, const std::string& jsonPath, Template::NodeEntry& e);
    void ParseTransformKeys(const Json& j, const std::string& jsonPath, Template::NodeEntry& e);
    void ParseComponentTypes(int index);
    void DecodeComponents(int index);
    void CheckPlacements();
    /// False, with the problem reported, when `value` nests deeper than one value may.
    bool Shallow(const Json& value, const std::string& jsonPath);
    /// A reference that could not be had: the file's own problems, then the field's.
    void ReportRefused(std::vector<std::string>& inner, std::string_view path, const std::string& why,
                       const std::string& jsonPath);
    /// Adds one finished "file: /path: what" line, within the per-file cap.
    void AddProblem(std::string line);

    TemplateLibrary& library_;
    const ComponentRegistry& registry_;
    std::string file_;
    bool isScene_;
    std::vector<Pending> nodes_;
    std::vector<int> rootNodes_;  ///< the node index of each top root
    bool tooManyNodes_ = false;
    std::vector<std::string> problems_;
    size_t unlisted_ = 0;  ///< problems beyond the cap, only counted
    int currentRoot_ = 0;
    int currentNode_ = -1;
    /// Expands template instances first and tells where each part of the expanded document came from.
    TemplateInstancer instancer_;
};

}  // namespace th
