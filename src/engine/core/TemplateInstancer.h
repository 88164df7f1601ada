#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Schema.h"

namespace th {

class ComponentRegistry;

/// Expands template instances in a designer document before its nodes are read, and remembers where
/// every part of the expanded document came from, so that a problem found later is still reported
/// against the file and JSON path a designer wrote.
///
/// An instance is a node object with a "template" key instead of its own content:
///   {"template": "templates/platform_gate.json",   (a path below the assets root; "template:" allowed)
///    "name", "tag", "layer", "active", "position", "rotation", "scale",   (replace the template root's)
///    "overrides": {"<node path>": {"<node key>": value, "<Component>": {"<field>": value, ...}}},
///    "children": [nodes added under the instance root]}
/// A node path names a node of the template from its root ("" is the root itself, "Gate/GateText" a
/// grandchild); a node key is one of name, tag, layer, active, position, rotation, scale; a component
/// is named by its type, the first of that type on the node ("Type#1" the second, and so on), and only
/// its designer fields may be overridden ("enabled" too). A template may itself contain instances.
///
/// References inside the template ("@Gate", "@" for its root) are remapped to the instance's place in
/// the including document, so they keep pointing at the instance's own nodes; every string value that
/// starts with "@" in a component of an instanced template is taken as such a reference. Values of
/// overrides and added children are written in the including document's frame: "@P2A/Gate" in a
/// level names node Gate of the instance P2A.
///
/// Refused, each as "file: /json/path: problem" naming the template: a template that cannot be read
/// (a path outside the assets root included, see `AssetPath`; text that `JsonBounds` refuses), an
/// override naming no node, component or field of it, a cycle of templates, nesting deeper than
/// `kMaxDepth`. Names and values are quoted only as excerpts.
class TemplateInstancer {
public:
    /// Instances nested inside instances, at most.
    static constexpr int kMaxDepth = 16;
    /// Nodes a document may expand to, at most (the largest shipped level makes about 500): a few
    /// instances of instances must not multiply into more than a load can afford. Every node made
    /// counts once, the templates' own (each read once) and each copy; so does its size, against
    /// `JsonBounds::kMaxDocumentBytes`, checked before a copy is made. A plain document is held to the
    /// same number of nodes.
    static constexpr size_t kMaxNodes = 100000;

    /// `file` is the document's name in messages; instance paths are found below `assetsRoot`.
    TemplateInstancer(std::string assetsRoot, std::string file, const ComponentRegistry& registry);

    /// The document with every instance expanded, or `doc` itself when it has none. The result lives as
    /// long as this object. Problems are appended to `problems`; with any, the result is not to be used.
    const Json& Expand(const Json& doc, bool isScene, std::vector<std::string>& problems);

    /// Where a part of the expanded document was written.
    struct Where {
        std::string file;
        std::string path;  ///< JSON path in `file`; "" for its root
    };
    /// The file and JSON path a JSON path of the expanded document came from.
    Where Locate(const std::string& expandedPath) const;

private:
    struct Origin {
        std::string file;
        std::string source;
    };
    struct Loaded {
        bool ok = false;
        size_t nodes = 0;       ///< nodes of the expanded template
        size_t bytes = 0;       ///< its size, in the measure of `JsonBounds::Footprint`
        size_t references = 0;  ///< strings of its components that `Remap` lengthens
        Json node;
        std::map<std::string, Origin> origins;  ///< by expanded path, from the template's root ("")
    };

    Json ExpandNode(const Json& in, const std::string& file, const std::string& source,
                    const std::string& expanded, const std::string& parentRel, bool isRoot,
                    std::vector<std::string>& stack, std::map<std::string, Origin>& origins,
                    std::vector<std::string>& problems, bool record = true);
    /// False, with the problem reported, when the node's name is longer than a name may be.
    static bool NameFits(const Json& node, const std::string& file, const std::string& source,
                         std::vector<std::string>& problems);
    Json ExpandInstance(const Json& in, const std::string& file, const std::string& source,
                        const std::string& expanded, const std::string& parentRel, bool isRoot,
                        std::vector<std::string>& stack, std::map<std::string, Origin>& origins,
                        std::vector<std::string>& problems);
    /// The template at `path`, itself expanded; ok false (with the problems reported) when it cannot be.
    const Loaded& LoadTemplate(const std::string& path, const std::string& where,
                               std::vector<std::string>& stack, std::vector<std::string>& problems);
    void ApplyOverrides(const Json& overrides, const std::string& templatePath, const std::string& file,
                        const std::string& source, const std::string& expanded, Json& root,
                        std::map<std::string, Origin>& origins, std::vector<std::string>& problems);

    /// A canonical path of a template as messages name it: relative to the assets root when below it.
    std::string Relative(const std::string& canonical) const;

    std::string root_;
    std::string file_;
    const ComponentRegistry& registry_;
    std::map<std::string, Loaded> loaded_;  ///< by template path, for this document
    std::map<std::string, Origin> origins_;
    Json expanded_;
    size_t nodes_ = 0;         ///< nodes made so far, templates' own expansions included
    size_t bytes_ = 0;         ///< their size, in the measure of `JsonBounds::Footprint`
    bool overBudget_ = false;  ///< a budget was passed: the expansion stopped, with one problem
    /// Counts `count` more nodes of `bytes`; false (reported once, at `where`) past `kMaxNodes` or
    /// `JsonBounds::kMaxDocumentBytes`.
    bool Spend(size_t count, size_t bytes, const std::string& where, std::vector<std::string>& problems);
};

}  // namespace th
