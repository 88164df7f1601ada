/*
 * Turns one parsed document into an immutable `Template`, or into a list of problems placed by
 * file and JSON path. `Load` expands template instances, then makes passes over `nodes_`, a flat
 * array in which a parent comes before its children: the tree is read, component types are looked
 * up, fields are decoded, and combined placements are checked. The passes are separate because
 * decoding a field can ask, through this object, about a node anywhere in the document. Once
 * expansion has succeeded, problems gather without ending the run and refuse the document at the
 * end. One object serves one document, as its state is not reset.
 */
#include "engine/core/TemplateLoader.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/JsonBounds.h"
#include "engine/core/Layers.h"
#include "engine/core/TemplateLibrary.h"

namespace th {

using schema_detail::TypeName;

// Members are initialized in the order of their declaration: `file_` has to be declared ahead of
// `instancer_`, which is given `file_` because `file` has been moved from.
TemplateLoader::TemplateLoader(TemplateLibrary& library, const ComponentRegistry& registry, std::string file,
                               bool isScene)
    : library_(library),
      registry_(registry),
      file_(std::move(file)),
      isScene_(isScene),
      instancer_(library.AssetsRoot(), file_, registry) {}

// `jsonPath` is a path of the expanded document. A line that already names its file and path goes
// to `AddProblem` instead, or it would get a second prefix.
void TemplateLoader::Error(const std::string& jsonPath, const std::string& what) {
    if (problems_.size() >= JsonBounds::kMaxProblemsPerFile) {
        ++unlisted_;  // only counted: placing it would cost as much as a listed one
        return;
    }
    // Told where the designer wrote it, which for a part of a template instance is another place.
    const TemplateInstancer::Where where = instancer_.Locate(jsonPath);
    AddProblem(where.file + ": " + (where.path.empty() ? "/" : JsonBounds::ShortPath(where.path)) + ": " +
               what);
}

void TemplateLoader::AddProblem(std::string line) {
    if (problems_.size() < JsonBounds::kMaxProblemsPerFile) {
        problems_.push_back(std::move(line));
    } else {
        ++unlisted_;
    }
}

bool TemplateLoader::Shallow(const Json& value, const std::string& jsonPath) {
    if (JsonBounds::Depth(value) <= JsonBounds::kMaxValueDepth) {
        return true;
    }
    Error(jsonPath, "the value nests deeper than " + std::to_string(JsonBounds::kMaxValueDepth) +
                        " levels of arrays and objects");
    return false;
}

std::shared_ptr<const Template> TemplateLoader::Load(const Json& source, std::vector<std::string>& errors) {
    std::vector<std::string> instanceProblems;
    // Either `source` itself or a tree held by `instancer_`. `nodes_` keeps pointers into it, so
    // it must stay unchanged until the last component is decoded.
    const Json& doc = instancer_.Expand(source, isScene_, instanceProblems);
    if (!instanceProblems.empty()) {
        for (std::string& line : instanceProblems) {
            AddProblem(std::move(line));
        }
        errors.insert(errors.end(), problems_.begin(), problems_.end());
        if (unlisted_ > 0) {
            errors.push_back(file_ + ": /: … and " + std::to_string(unlisted_) + " more problem" +
                             (unlisted_ == 1 ? "" : "s"));
        }
        return nullptr;
    }
    if (isScene_) {
        if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array()) {
            Error("/", "a scene file must be an object with a \"nodes\" array");
        } else {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.key() != "nodes") {
                    Error("/" + JsonBounds::PointerToken(it.key()),
                          "unknown key '" + JsonBounds::ExcerptText(it.key()) + "'");
                }
            }
            const Json& roots = doc["nodes"];
            for (size_t i = 0; i < roots.size(); ++i) {
                // `i` numbers the root in `rootNodes_` as well, so a root that is no object still
                // uses up its number.
                ParseTree(roots[i], "/nodes/" + std::to_string(i), static_cast<int>(i));
            }
        }
    } else {
        ParseTree(doc, "", 0);
    }
    // All types before any field: a component of node 0 may refer to node 5, and `NodeHas` can
    // only answer from types already looked up.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        ParseComponentTypes(static_cast<int>(i));
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        currentNode_ = static_cast<int>(i);
        DecodeComponents(currentNode_);
    }
    currentNode_ = -1;
    CheckPlacements();
    if (!problems_.empty()) {
        errors.insert(errors.end(), problems_.begin(), problems_.end());
        if (unlisted_ > 0) {
            errors.push_back(file_ + ": /: … and " + std::to_string(unlisted_) + " more problem" +
                             (unlisted_ == 1 ? "" : "s"));
        }
        return nullptr;
    }
    std::vector<Template::NodeEntry> entries;
    entries.reserve(nodes_.size());
    for (Pending& p : nodes_) {
        entries.push_back(std::move(p.entry));
    }
    return std::make_shared<const Template>(file_, std::move(entries));
}

// Appends the tree to `nodes_` in preorder, with a stack of its own instead of recursion: a root
// with children A and B, A having a child A1, becomes root, A, A1, B. `CheckPlacements` relies on
// parents coming first.
void TemplateLoader::ParseTree(const Json& top, const std::string& topPath, int root) {
    struct Open {
        const Json* j;
        size_t childIndex;  ///< in its parent's "children"; unused for the top
        int parent;
        int depth;
    };
    std::vector<Open> open;
    open.push_back({&top, 0, -1, 1});
    // Depth first: the last path kept one level up is always the parent's.
    std::vector<std::string> paths(1, topPath);
    while (!open.empty()) {
        const Open o = open.back();
        open.pop_back();
        if (nodes_.size() >= TemplateInstancer::kMaxNodes) {
            if (!tooManyNodes_) {
                // `Load` still calls this for the roots that remain; the flag keeps them from
                // repeating the message.
                tooManyNodes_ = true;
                Error(
                    o.parent < 0 ? topPath
                                 : JsonPathOf(o.parent) + "/children/" + std::to_string(o.childIndex),
                    "the document has more than " + std::to_string(TemplateInstancer::kMaxNodes) + " nodes");
            }
            return;
        }
        // The name that `Walk` matches against, "Node" when there is no usable one. `ParseOwnKeys`
        // reads the name again for the entry and reports one that is too long.
        std::string name = "Node";
        // A name over the limit is refused with its node; the paths below it must not grow meanwhile.
        if (o.j->is_object()) {
            if (auto n = o.j->find("name");
                n != o.j->end() && n->is_string() &&
                n->get_ref<const std::string&>().size() <= JsonBounds::kMaxNameLength) {
                name = n->get<std::string>();
            }
        }
        std::string step = o.parent < 0 ? topPath : "/children/" + std::to_string(o.childIndex);
        // Cutting to the node's depth drops the paths of the branch just left. Going from
        // "/children/0/children/1" at depth 3 to the second child of the root, two entries remain
        // and the last becomes "/children/1".
        paths.resize(static_cast<size_t>(o.depth));
        if (o.depth > 1) {
            paths[static_cast<size_t>(o.depth) - 1] = paths[static_cast<size_t>(o.depth) - 2] + step;
        }
        const std::string& jsonPath = paths[static_cast<size_t>(o.depth) - 1];
        const int index = ParseNode(*o.j, jsonPath, std::move(step), o.parent, std::move(name), root);
        if (o.parent < 0 && index >= 0) {
            // Roots come in rising order, so this only grows; the -1 filler stands for roots that
            // were refused. When the second of three is no object, the array ends as index, -1,
            // index.
            rootNodes_.resize(static_cast<size_t>(root) + 1, -1);
            rootNodes_[static_cast<size_t>(root)] = index;
        }
        if (index < 0 || !o.j->contains("children")) {
            continue;
        }
        const Json& children = (*o.j)["children"];
        if (!children.is_array()) {
            Error(jsonPath + "/children", "expected an array, got " + TypeName(children));
            continue;
        }
        if (children.empty()) {
            continue;
        }
        // The top has depth 1, so a node at the limit itself is accepted as long as it has no
        // children.
        if (o.depth >= JsonBounds::kMaxNodeDepth) {
            Error(jsonPath + "/children",
                  "nodes nest deeper than " + std::to_string(JsonBounds::kMaxNodeDepth) + " levels");
            continue;
        }
        // Pushed last to first, so that they come off the stack in their written order.
        for (size_t i = children.size(); i-- > 0;) {
            open.push_back({&children[i], i, index, o.depth + 1});
        }
    }
}

// Nodes keep only their own step, so the path is collected upwards and joined in reverse:
// "/nodes/0" and "/children/2" give "/nodes/0/children/2".
std::string TemplateLoader::JsonPathOf(int index) const {
    std::vector<const std::string*> steps;
    for (int i = index; i >= 0; i = nodes_[static_cast<size_t>(i)].entry.parent) {
        steps.push_back(&nodes_[static_cast<size_t>(i)].step);
    }
    std::string path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        path += **it;
    }
    return path;
}

void TemplateLoader::ParseTransformKeys(const Json& j, const std::string& jsonPath, Template::NodeEntry& e) {
    auto vec3 = [&](const char* key, glm::vec3& out) {
        if (j.contains(key)) {
            FieldCodec<glm::vec3>::Read(j[key], *this, jsonPath + "/" + key, out);
        }
    };
    vec3("position", e.position);
    if (j.contains("rotation")) {
        FieldCodec<glm::quat>::Read(j["rotation"], *this, jsonPath + "/rotation", e.rotation);
    }
    if (j.contains("scale")) {
        const Json& s = j["scale"];
        if (s.is_number()) {
            double d = 0;
            if (schema_detail::ReadFloat(s, *this, jsonPath + "/scale", d)) {
                e.scale = glm::vec3(static_cast<float>(d));
            }
        } else {
            vec3("scale", e.scale);
        }
    }
}

// Returns the node's index, or -1 only for a value that is no object. A node with bad keys is
// still added, so that its children are read and their problems are found in the same run.
int TemplateLoader::ParseNode(const Json& j, const std::string& jsonPath, std::string step, int parent,
                              std::string pathName, int root) {
    if (!j.is_object()) {
        Error(jsonPath, "expected a node object, got " + TypeName(j));
        return -1;
    }
    static const char* const kKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                        "rotation", "scale", "components", "children"};
    bool shallow = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) {
            known = known || it.key() == k;
        }
        if (!known) {
            Error(jsonPath + "/" + JsonBounds::PointerToken(it.key()),
                  "unknown node key '" + JsonBounds::ExcerptText(it.key()) + "'");
        } else if (it.key() != "components" && it.key() != "children") {
            // `Shallow` stands before `&&`, so that each key is checked and reported even after
            // one has failed. The two exempt keys are bounded elsewhere: children in `ParseTree`,
            // component fields in `DecodeComponents`.
            shallow = Shallow(it.value(), jsonPath + "/" + JsonBounds::PointerToken(it.key())) && shallow;
        }
    }
    Pending p;
    p.step = std::move(step);
    p.pathName = std::move(pathName);
    p.root = root;
    p.entry.parent = parent;
    p.entry.name = "Node";
    if (shallow) {
        ParseOwnKeys(j, jsonPath, p.entry);
    }
    if (j.contains("components")) {
        if (j["components"].is_array()) {
            p.components = &j["components"];
        } else {
            Error(jsonPath + "/components", "expected an array, got " + TypeName(j["components"]));
        }
    }
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(p));
    // Linked by index after the push: `push_back` may move the array, which would leave a
    // reference to the parent dangling.
    if (parent >= 0) {
        nodes_[static_cast<size_t>(parent)].children.push_back(index);
    }
    return index;
}

void TemplateLoader::ParseOwnKeys(const Json& j, const std::string& jsonPath, Template::NodeEntry& e) {
    if (j.contains("name") && FieldCodec<std::string>::Read(j["name"], *this, jsonPath + "/name", e.name) &&
        e.name.size() > JsonBounds::kMaxNameLength) {
        // Every node's path repeats the names above it: long names would make the paths of a deep tree
        // grow with the square of the file.
        Error(jsonPath + "/name", "a name has at most " + std::to_string(JsonBounds::kMaxNameLength) +
                                      " characters, got " + std::to_string(e.name.size()));
    }
    if (j.contains("tag")) {
        FieldCodec<std::string>::Read(j["tag"], *this, jsonPath + "/tag", e.tag);
    }
    if (j.contains("active")) {
        FieldCodec<bool>::Read(j["active"], *this, jsonPath + "/active", e.active);
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        if (l.is_string()) {
            const int index = Layers::IndexOf(l.get<std::string>());
            if (index < 0) {
                Error(jsonPath + "/layer",
                      "no layer named '" + JsonBounds::ExcerptText(l.get<std::string>()) + "'");
            } else {
                e.layer = index;
            }
        } else if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < Layers::kCount) {
            // The range was tested as `int64_t`: 4294967296 is refused, where narrowing to `int`
            // first would have made it 0.
            e.layer = static_cast<int>(l.get<int64_t>());
        } else {
            Error(jsonPath + "/layer",
                  "expected a layer name or an index 0..31, got " + JsonBounds::Excerpt(l));
        }
    }
    ParseTransformKeys(j, jsonPath, e);
}

void TemplateLoader::ParseComponentTypes(int index) {
    Pending& p = nodes_[static_cast<size_t>(index)];
    if (!p.components) {
        return;
    }
    for (size_t i = 0; i < p.components->size(); ++i) {
        const Json& c = (*p.components)[i];
        const std::string path = JsonPathOf(index) + "/components/" + std::to_string(i);
        const ComponentType* type = nullptr;
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(path, "a component needs a \"type\" string");
        } else if (!(type = registry_.Find(c["type"].get<std::string>()))) {
            Error(path + "/type",
                  "unknown component '" + JsonBounds::ExcerptText(c["type"].get<std::string>()) + "'");
        }
        // Null is pushed too, keeping `types` in step with the JSON array: after an unknown first
        // component, the second is still `types[1]` and is reported under "/components/1".
        p.types.push_back(type);
    }
}

void TemplateLoader::DecodeComponents(int index) {
    Pending& p = nodes_[static_cast<size_t>(index)];
    currentRoot_ = p.root;
    const std::string nodePath = p.types.empty() ? std::string() : JsonPathOf(index);
    for (size_t i = 0; i < p.types.size(); ++i) {
        const ComponentType* type = p.types[i];
        if (!type) {
            continue;
        }
        const Json& c = (*p.components)[i];
        const std::string path = nodePath + "/components/" + std::to_string(i);
        bool shallow = true;
        for (auto it = c.begin(); it != c.end(); ++it) {
            shallow = Shallow(it.value(), path + "/" + JsonBounds::PointerToken(it.key())) && shallow;
        }
        // One value that is too deep skips the whole component, as `decode` is handed the complete
        // object.
        if (!shallow) {
            continue;
        }
        Template::ComponentEntry entry;
        entry.type = type;
        if (c.contains("enabled")) {
            FieldCodec<bool>::Read(c["enabled"], *this, path + "/enabled", entry.enabled);
        }
        entry.apply = type->decode(c, *this, path);
        p.entry.components.push_back(std::move(entry));
    }
}

// Refuses transforms that are finite one by one but overflow when multiplied: a scale of 1e30
// under a parent scaled by 1e30 makes 1e60, past the float range of about 3.4e38.
void TemplateLoader::CheckPlacements() {
    std::vector<glm::mat4> world(nodes_.size());
    std::vector<bool> finite(nodes_.size(), true);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Template::NodeEntry& e = nodes_[i].entry;
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), e.position) * glm::mat4_cast(e.rotation) *
                                glm::scale(glm::mat4(1.0f), e.scale);
        const bool parentFinite = e.parent < 0 || finite[static_cast<size_t>(e.parent)];
        world[i] = e.parent < 0 ? local : world[static_cast<size_t>(e.parent)] * local;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                finite[i] = finite[i] && std::isfinite(world[i][c][r]);
            }
        }
        // Passed down, so that grandchildren count as not finite too and stay unreported.
        finite[i] = finite[i] && parentFinite;
        // Only where it first overflows: every node below is then reported through this one.
        if (!finite[i] && parentFinite) {
            Error(JsonPathOf(static_cast<int>(i)),
                  "position, rotation and scale are not finite once combined with "
                  "those of the parent nodes");
        }
    }
}

// Follows a path one name at a time, replacing the set of nodes by their children of that name,
// and returns every match so that callers can see ambiguity. For "Gate/GateText" two nodes named
// Gate may match at first; if only one has a child GateText, the result is a single node. An empty
// path returns `from` unchanged.
std::vector<int> TemplateLoader::Walk(std::vector<int> from, std::string_view relativePath) const {
    std::vector<int> next;
    while (!relativePath.empty() && !from.empty()) {
        const size_t slash = relativePath.find('/');
        const std::string_view name = relativePath.substr(0, slash);
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        next.clear();
        for (int at : from) {
            for (int child : nodes_[static_cast<size_t>(at)].children) {
                if (nodes_[static_cast<size_t>(child)].pathName == name) {
                    next.push_back(child);
                }
            }
        }
        from.swap(next);
    }
    return from;
}

// Finds a node by its path below the root of the tree being decoded, not below the node that holds
// the reference; "" and "/" give that root. Returns its index, -1 for no match or `kAmbiguous` for
// several.
int TemplateLoader::ResolveLocal(const std::string& fromJsonPath, std::string_view relativePath) {
    while (!relativePath.empty() && relativePath.front() == '/') {
        relativePath.remove_prefix(1);
    }
    if (currentRoot_ < 0 || static_cast<size_t>(currentRoot_) >= rootNodes_.size() ||
        rootNodes_[static_cast<size_t>(currentRoot_)] < 0) {
        return -1;
    }
    const std::vector<int> found = Walk({rootNodes_[static_cast<size_t>(currentRoot_)]}, relativePath);
    return found.size() > 1 ? kAmbiguous : found.empty() ? -1 : found.front();
}

// Searches the whole scene: the first name picks roots, the rest is walked below them. Roots may
// share a name, as long as the full path leads to one node. An empty optional means the document
// is no scene, unlike -1, which means that nothing matched.
std::optional<int> TemplateLoader::ResolveScenePath(std::string_view path) {
    if (!isScene_) {
        return std::nullopt;
    }
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    std::vector<int> roots;
    for (int r : rootNodes_) {
        if (r >= 0 && nodes_[static_cast<size_t>(r)].entry.name == rootName) {
            roots.push_back(r);
        }
    }
    const std::vector<int> found = Walk(std::move(roots), rest);
    return found.size() > 1 ? kAmbiguous : found.empty() ? -1 : found.front();
}

// Asks about prototypes from the type lookup, so the answer does not depend on whether the node
// has been decoded yet. Unknown types are passed over, and a negative index, such as -1 from
// `ResolveLocal`, gives false.
bool TemplateLoader::NodeHas(int nodeIndex, const std::function<bool(const Component&)>& isA) {
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= nodes_.size()) {
        return false;
    }
    for (const ComponentType* t : nodes_[static_cast<size_t>(nodeIndex)].types) {
        if (t && isA(t->Prototype())) {
            return true;
        }
    }
    return false;
}

std::string TemplateLoader::AssetsRoot() const {
    return library_.AssetsRoot();
}

// Loads the file at once, through a loader of its own unless the library already has it. The
// file's problems are kept apart in `inner` until it is known that the reference failed.
TemplateRef TemplateLoader::LoadTemplate(std::string_view path, const std::string& jsonPath) {
    std::vector<std::string> inner;
    std::string why;
    TemplateRef ref = library_.LoadReference(path, inner, why);
    if (!ref) {
        ReportRefused(inner, path, why, jsonPath);
    }
    return ref;
}

// For a file not yet loaded, success while the library defers only means that the path can be
// used; problems inside the file come up at its first use.
TemplateRef TemplateLoader::DeferTemplate(std::string_view path, const std::string& jsonPath) {
    std::vector<std::string> inner;
    std::string why;
    TemplateRef ref = library_.Defer(path, inner, why);
    if (!ref) {
        ReportRefused(inner, path, why, jsonPath);
    }
    return ref;
}

// The lines in `inner` name their own file and are passed on by move. They count against this
// file's limit: when they fill it, the closing line is only counted in `unlisted_`.
void TemplateLoader::ReportRefused(std::vector<std::string>& inner, std::string_view path,
                                   const std::string& why, const std::string& jsonPath) {
    // The referenced file's own problems first, then what they mean here.
    for (std::string& line : inner) {
        AddProblem(std::move(line));
    }
    Error(jsonPath, "cannot load template '" + JsonBounds::ExcerptText(path) + "': " + why);
}

}  // namespace th
