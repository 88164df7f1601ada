/*
 * Replaces template instances in a JSON node tree with full copies of the trees they name. Expand
 * walks the tree through ExpandNode, which hands instances to ExpandInstance; that gets the
 * expanded template from LoadTemplate, prefixes its references, lays the instance's keys and
 * overrides over the copy and appends extra children. LoadTemplate expands nested instances by the
 * same route, with a stack of open files to stop cycles. A node and byte budget is shared by the
 * whole expansion. Origins are recorded on the way, so that Locate can turn a path in the result
 * back into the file and place it was written.
 */
#include "engine/core/TemplateInstancer.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/AssetPath.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonBounds.h"

namespace th {
namespace {

// Both the keys an instance may set on the template's root and those an override may set on a node
// inside it. Children and components are absent, so neither can be replaced wholesale this way.
constexpr const char* kNodeKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale"};
// Must contain all of kNodeKeys: a key added there alone would be copied onto the node and still
// be reported as unknown.
constexpr const char* kInstanceKeys[] = {"template", "name",     "tag",   "layer",     "active",
                                         "position", "rotation", "scale", "overrides", "children"};

bool IsNodeKey(const std::string& key) {
    for (const char* k : kNodeKeys) {
        if (key == k) {
            return true;
        }
    }
    return false;
}

/// A key as one step of a JSON pointer ("/" and "~" escaped).
std::string Step(const std::string& key) {
    return "/" + JsonBounds::PointerToken(key);
}

std::string Quote(const std::string& text) {
    return "'" + JsonBounds::ExcerptText(text) + "'";
}

// Lets callers skip expansion and its copies. The search follows children but not components, so a
// component field called "template" does not make a node an instance.
bool HasInstance(const Json& node) {
    if (!node.is_object()) {
        return false;
    }
    if (node.contains("template")) {
        return true;
    }
    if (auto c = node.find("children"); c != node.end() && c->is_array()) {
        for (const Json& child : *c) {
            if (HasInstance(child)) {
                return true;
            }
        }
    }
    return false;
}

/// Points every reference of the template's components ("@path") at the instance's place `prefix`.
void Remap(Json& value, const std::string& prefix) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // With prefix "Tank", "@Gun/Muzzle" becomes "@Tank/Gun/Muzzle" and a bare "@", the
        // template's root, becomes "@Tank". Nested templates gain one prefix per level, because
        // the outer copy is remapped again when it is placed. An empty prefix means the template
        // stands at the root, where its paths already fit.
        if (!s.empty() && s[0] == '@' && !prefix.empty()) {
            value = "@" + prefix + (s.size() > 1 ? "/" + s.substr(1) : std::string());
        }
    } else if (value.is_array() || value.is_object()) {
        for (Json& v : value) {
            Remap(v, prefix);
        }
    }
}

void RemapNode(Json& node, const std::string& prefix) {
    if (!node.is_object()) {
        return;
    }
    // References are rewritten under components alone, so a node name that starts with '@' stays
    // as it is.
    if (auto c = node.find("components"); c != node.end()) {
        Remap(*c, prefix);
    }
    if (auto k = node.find("children"); k != node.end() && k->is_array()) {
        for (Json& child : *k) {
            RemapNode(child, prefix);
        }
    }
}

/// What a node takes besides its children, in the measure of `JsonBounds::Footprint`.
size_t OwnFootprint(const Json& node) {
    if (!node.is_object()) {
        return JsonBounds::Footprint(node);
    }
    size_t bytes = JsonBounds::kValueBytes + JsonBounds::kContainerBytes;
    for (auto it = node.begin(); it != node.end(); ++it) {
        bytes += JsonBounds::kMemberBytes + it.key().size();
        // The children array is charged as an empty container here, because ExpandNode charges the
        // children one by one when it reaches them; counting them here too would bill deep nodes
        // once per ancestor.
        bytes += it.key() == "children" && it.value().is_array()
                     ? JsonBounds::kValueBytes + JsonBounds::kContainerBytes
                     : JsonBounds::Footprint(it.value());
    }
    return bytes;
}

/// Nodes of a tree, and the references ("@...") its components hold, which `Remap` lengthens.
void CountTree(const Json& root, size_t& nodes, size_t& references) {
    nodes = 0;
    references = 0;
    // Explicit stacks replace recursion; the visiting order does not matter for two sums.
    std::vector<const Json*> open = {&root};
    std::vector<const Json*> values;
    while (!open.empty()) {
        const Json* node = open.back();
        open.pop_back();
        ++nodes;
        if (!node->is_object()) {
            continue;
        }
        if (auto c = node->find("components"); c != node->end()) {
            values.push_back(&*c);
            while (!values.empty()) {
                const Json* v = values.back();
                values.pop_back();
                if (v->is_string()) {
                    const std::string& text = v->get_ref<const std::string&>();
                    // Has to apply the same test as Remap, or the bytes charged for longer
                    // references would not match the strings that really grow.
                    references += !text.empty() && text[0] == '@';
                } else if (v->is_structured()) {
                    for (const Json& item : *v) {
                        values.push_back(&item);
                    }
                }
            }
        }
        if (auto k = node->find("children"); k != node->end() && k->is_array()) {
            for (const Json& child : *k) {
                open.push_back(&child);
            }
        }
    }
}

// The fallback "Node" is part of path matching: an unnamed node is found in override paths, and
// appears in reference prefixes, under that name.
std::string NameOf(const Json& node) {
    return node.is_object() && node.contains("name") && node["name"].is_string()
               ? node["name"].get<std::string>()
               : "Node";
}

/// The node at `path` (names from the root, "" the root) and its expanded JSON path, or null.
Json* FindNode(Json& root, const std::string& path, std::string& jsonPath) {
    Json* at = &root;
    jsonPath.clear();
    std::stringstream in(path);
    std::string name;
    // For "Turret/Gun" the loop looks for Turret among the root's children, then Gun among
    // Turret's, and may give "/children/0/children/2". The root's own name is not a step of the
    // path.
    while (!path.empty() && std::getline(in, name, '/')) {
        Json* next = nullptr;
        if (auto k = at->find("children"); k != at->end() && k->is_array()) {
            for (size_t i = 0; i < k->size(); ++i) {
                // Among siblings with the same name the first one wins.
                if (NameOf((*k)[i]) == name) {
                    next = &(*k)[i];
                    jsonPath += "/children/" + std::to_string(i);
                    break;
                }
            }
        }
        if (!next) {
            return nullptr;
        }
        at = next;
    }
    return at;
}

}  // namespace

TemplateInstancer::TemplateInstancer(std::string assetsRoot, std::string file,
                                     const ComponentRegistry& registry)
    : root_(std::move(assetsRoot)), file_(std::move(file)), registry_(registry) {}

// Adds to running totals that nested templates share, so many small instances are caught as well
// as one large one. Landing exactly on a limit still passes. Once a limit is passed the flag stays
// set, and later calls fail without a message, which keeps the report to a single line.
bool TemplateInstancer::Spend(size_t count, size_t bytes, const std::string& where,
                              std::vector<std::string>& problems) {
    if (overBudget_) {
        return false;
    }
    nodes_ += count;
    bytes_ += bytes;
    if (nodes_ > kMaxNodes || bytes_ > JsonBounds::kMaxDocumentBytes) {
        overBudget_ = true;
        problems.push_back(where + ": the template instances expand to more than " +
                           (nodes_ > kMaxNodes
                                ? std::to_string(kMaxNodes) + " nodes"
                                : std::to_string(JsonBounds::kMaxDocumentBytes >> 20) + " MB"));
        return false;
    }
    return true;
}

std::string TemplateInstancer::Relative(const std::string& canonical) const {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(root_, ec);
    const std::filesystem::path rel =
        std::filesystem::path(canonical).lexically_relative(ec ? std::filesystem::path(root_) : root);
    // A path outside the assets root would start with "..", so the full path is shown instead.
    return rel.empty() || *rel.begin() == ".." ? canonical : rel.string();
}

// The result refers either to doc itself or to expanded_, so the caller must keep both the
// document and this instancer alive while using it, and a later call that expands overwrites the
// earlier tree.
const Json& TemplateInstancer::Expand(const Json& doc, bool isScene, std::vector<std::string>& problems) {
    const std::filesystem::path self(file_);
    std::error_code ec;
    const std::filesystem::path selfPath = self.is_absolute() ? self : std::filesystem::path(root_) / self;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(selfPath, ec);
    // The document's own file opens the stack, so a template that instances it back is found as a
    // cycle. Paths are compared as text, hence the canonical form where it can be had.
    std::vector<std::string> stack = {(ec ? selfPath.lexically_normal() : canonical).string()};
    if (isScene) {
        if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array()) {
            return doc;
        }
        bool any = false;
        for (const Json& n : doc["nodes"]) {
            any = any || HasInstance(n);
        }
        if (!any) {
            // Nothing was recorded in origins_ on this path, so Locate falls through to file_ and
            // the unchanged path, which is right for an unexpanded document.
            return doc;
        }
        // The whole scene is copied to keep its keys besides "nodes"; the loop then replaces the
        // roots, reading them from the untouched doc.
        expanded_ = doc;
        Json& roots = expanded_["nodes"];
        for (size_t i = 0; i < roots.size(); ++i) {
            const std::string at = "/nodes/" + std::to_string(i);
            // Scene roots keep their index, so one path serves as source and expanded place. Each
            // is expanded as a root, so reference paths inside it start below it.
            roots[i] = ExpandNode(doc["nodes"][i], file_, at, at, "", true, stack, origins_, problems);
        }
        return expanded_;
    }
    if (!HasInstance(doc)) {
        return doc;
    }
    expanded_ = ExpandNode(doc, file_, "", "", "", true, stack, origins_, problems);
    return expanded_;
}

TemplateInstancer::Where TemplateInstancer::Locate(const std::string& expandedPath) const {
    // The longest recorded prefix that ends at a step boundary.
    std::string prefix = expandedPath;
    for (;;) {
        // If "/children/2" is recorded as the root of gun.json, then
        // "/children/2/components/0/type" is cut step by step down to "/children/2", and gives
        // gun.json with "/components/0/type". Cutting at slashes keeps "/children/1" from matching
        // "/children/12". The empty prefix is tried last.
        if (auto it = origins_.find(prefix); it != origins_.end()) {
            return {it->second.file, it->second.source + expandedPath.substr(prefix.size())};
        }
        if (prefix.empty()) {
            break;
        }
        const size_t slash = prefix.rfind('/');
        prefix = slash == std::string::npos ? std::string() : prefix.substr(0, slash);
    }
    return {file_, expandedPath};
}

// Judges length and nothing else: a node that is no object, or has a missing or non-string name,
// passes here.
bool TemplateInstancer::NameFits(const Json& node, const std::string& file, const std::string& source,
                                 std::vector<std::string>& problems) {
    if (!node.is_object()) {
        return true;
    }
    auto n = node.find("name");
    if (n == node.end() || !n->is_string() ||
        n->get_ref<const std::string&>().size() <= JsonBounds::kMaxNameLength) {
        return true;
    }
    problems.push_back(file + ": " + JsonBounds::ShortPath(source + "/name") + ": a name has at most " +
                       std::to_string(JsonBounds::kMaxNameLength) + " characters, got " +
                       std::to_string(n->get_ref<const std::string&>().size()));
    return false;
}

// Source is the node's path in the file it was written in, expanded its path in the result, and
// parentRel the names leading to its parent from below the root. The first two drift apart once an
// instance adds depth or shifts children.
Json TemplateInstancer::ExpandNode(const Json& in, const std::string& file, const std::string& source,
                                   const std::string& expanded, const std::string& parentRel, bool isRoot,
                                   std::vector<std::string>& stack, std::map<std::string, Origin>& origins,
                                   std::vector<std::string>& problems, bool record) {
    if (in.is_object() && in.contains("template")) {
        return ExpandInstance(in, file, source, expanded, parentRel, isRoot, stack, origins, problems);
    }
    // Every path below repeats this name, and every reference of an instance below it: a long one is
    // refused before it multiplies.
    if (!NameFits(in, file, source, problems) ||
        !Spend(1, OwnFootprint(in), file + ": " + (source.empty() ? "/" : JsonBounds::ShortPath(source)),
               problems)) {
        // The empty object still takes its place in the parent's array, so later siblings keep
        // their indices and recorded paths stay right.
        return Json::object();
    }
    // A node's children stand at the same steps in the written and the expanded document, so only
    // where that changes (here) is recorded; `Locate` reads the rest from the nearest recorded parent.
    if (record) {
        origins[expanded] = {file, source};
    }
    if (!in.is_object() || !in.contains("children") || !in["children"].is_array()) {
        return in;
    }
    // Copies the keys one by one without "children", since copying the node whole would duplicate
    // the subtree that is rebuilt below.
    Json out = Json::object();
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (it.key() != "children") {
            out[it.key()] = it.value();
        }
    }
    const Json& children = in["children"];
    Json& outChildren = out["children"] = Json::array();
    const std::string name = NameOf(in);
    // The root adds no name. Under root Tank, a child Turret gets "Turret", and an instance Gun
    // below that gets "Turret/Gun", which is the prefix for its references.
    const std::string rel = isRoot ? "" : (parentRel.empty() ? name : parentRel + "/" + name);
    // Stops at the first child after the budget is gone, so the work stays bounded and not just
    // the report.
    for (size_t i = 0; i < children.size() && !overBudget_; ++i) {
        const std::string step = "/children/" + std::to_string(i);
        outChildren.push_back(ExpandNode(children[i], file, source + step, expanded + step, rel, false, stack,
                                         origins, problems, false));
    }
    return out;
}

// The order of steps matters: load, charge the budget, copy, remap, then node keys, overrides and
// extra children. What is laid on after the remap was written in the instancing file, so its
// references already use that file's paths and must not get the prefix.
Json TemplateInstancer::ExpandInstance(const Json& in, const std::string& file, const std::string& source,
                                       const std::string& expanded, const std::string& parentRel, bool isRoot,
                                       std::vector<std::string>& stack,
                                       std::map<std::string, Origin>& origins,
                                       std::vector<std::string>& problems) {
    const auto error = [&](const std::string& at, const std::string& what) {
        problems.push_back(file + ": " + JsonBounds::ShortPath(source + at) + ": " + what);
    };
    for (auto it = in.begin(); it != in.end(); ++it) {
        bool known = false;
        for (const char* k : kInstanceKeys) {
            known = known || it.key() == k;
        }
        if (!known) {
            // Reported without returning, so that other problems of the same instance are found in
            // the same run.
            error(Step(it.key()), "unknown key " + Quote(it.key()) + " of a template instance");
        }
    }
    const Json& ref = in["template"];
    if (!ref.is_string()) {
        error("/template", "expected a template path, got " + JsonBounds::Excerpt(ref));
        return Json::object();
    }
    std::string path = ref.get<std::string>();
    // The scheme is optional: "template:props/crate.json" and "props/crate.json" lead to the same
    // file. The 9 is the length of "template:".
    if (path.rfind("template:", 0) == 0) {
        path = path.substr(9);
    }
    if (!NameFits(in, file, source, problems)) {
        return Json::object();
    }
    const Loaded& loaded =
        LoadTemplate(path, file + ": " + JsonBounds::ShortPath(source + "/template"), stack, problems);
    if (!loaded.ok) {
        return Json::object();
    }
    // The instance's own name decides where it stands, and so what its references become.
    const std::string name =
        in.contains("name") && in["name"].is_string() ? in["name"].get<std::string>() : NameOf(loaded.node);
    const std::string rel = isRoot ? "" : (parentRel.empty() ? name : parentRel + "/" + name);
    // Counted before the copy is made: every reference grows by the instance's place.
    const size_t remapped = rel.empty() ? 0 : loaded.references * (rel.size() + 1);
    if (!Spend(loaded.nodes, loaded.bytes + remapped,
               file + ": " + JsonBounds::ShortPath(source + "/template"), problems)) {
        return Json::object();
    }
    // A real copy, because the cached tree serves further instances and must stay as loaded.
    Json node = loaded.node;
    RemapNode(node, rel);
    // Template origins are keyed from the template's root, so prefixing them with the instance's
    // place makes them fit the result. The entry for "" covers the instance's root.
    for (const auto& [at, origin] : loaded.origins) {
        origins[expanded + at] = origin;
    }
    for (const char* key : kNodeKeys) {
        if (in.contains(key)) {
            node[key] = in[key];
            // A longer path than the template's own entry, so Locate prefers it and blames the
            // instancing file for just this key.
            origins[expanded + "/" + key] = {file, source + "/" + key};
        }
    }
    if (in.contains("overrides")) {
        // Comes after the node keys, so where both set the same key of the root, the override
        // wins.
        ApplyOverrides(in["overrides"], path, file, source + "/overrides", expanded, node, origins, problems);
    }
    if (in.contains("children")) {
        const Json& extra = in["children"];
        if (!extra.is_array()) {
            error("/children", "expected an array of nodes, got " + JsonBounds::Excerpt(extra));
        } else {
            Json& children = node["children"];
            if (!children.is_array()) {
                children = Json::array();
            }
            for (size_t i = 0; i < extra.size() && !overBudget_; ++i) {
                // Extra children go after the template's own: with two already there, the
                // instance's "/children/0" ends up at "/children/2", so the source and expanded
                // steps are built separately.
                const std::string step = "/children/" + std::to_string(children.size());
                children.push_back(ExpandNode(extra[i], file, source + "/children/" + std::to_string(i),
                                              expanded + step, rel, false, stack, origins, problems));
            }
        }
    }
    return node;
}

// Returns the fully expanded template, read and expanded once per resolved path. Its node paths
// and origins are relative to the template's own root, so one result fits any place it is
// instanced.
const TemplateInstancer::Loaded& TemplateInstancer::LoadTemplate(const std::string& path,
                                                                 const std::string& where,
                                                                 std::vector<std::string>& stack,
                                                                 std::vector<std::string>& problems) {
    // Static so that the returned reference outlives the call. Cycle and depth failures depend on
    // the current stack, so they are returned through this object and not stored under the file's
    // path.
    static const Loaded kFailed;
    const std::string named = "template " + Quote(path);
    std::string why;
    const std::optional<std::filesystem::path> resolved = AssetPath::Resolve(root_, path, why);
    if (!resolved) {
        problems.push_back(where + ": " + named + " cannot be read: " + why);
        return kFailed;
    }
    const std::string full = resolved->string();
    for (size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] == full) {
            std::string chain;
            // Starts at the repeated file, leaving out those that merely led to it. With a.json
            // and b.json open, asking for a.json again reports "a.json -> b.json -> a.json".
            for (size_t k = i; k < stack.size(); ++k) {
                chain += JsonBounds::ExcerptText(Relative(stack[k])) + " -> ";
            }
            problems.push_back(where + ": " + named + " is part of a cycle of templates: " + chain +
                               JsonBounds::ExcerptText(path));
            return kFailed;
        }
    }
    // The outermost document is on the stack too, so size 1 means one instance deep; a size equal
    // to kMaxDepth is still accepted, one more is refused.
    if (static_cast<int>(stack.size()) > kMaxDepth) {
        problems.push_back(where + ": " + named + " is nested more than " + std::to_string(kMaxDepth) +
                           " instances deep");
        return kFailed;
    }
    // Failures are stored as well, so a broken file instanced many times is read once and its
    // reasons are listed once.
    if (auto it = loaded_.find(full); it != loaded_.end()) {
        return it->second;
    }
    Loaded loaded;
    std::string text;
    Json doc;
    std::string parseError;
    if (!AssetPath::ReadText(*resolved, text, why)) {
        problems.push_back(where + ": " + named + " cannot be read: " + why);
        return loaded_[full] = loaded;
    }
    if (!JsonBounds::Parse(text, doc, parseError) || !doc.is_object()) {
        problems.push_back(where + ": " + named + " is not a node object in JSON" +
                           (parseError.empty() ? std::string() : " (" + parseError + ")"));
        return loaded_[full] = loaded;
    }
    // Marks the length of the list, so that problems found earlier in other files do not count
    // against this template.
    const size_t before = problems.size();
    const bool plain = !HasInstance(doc);
    if (!plain) {
        // Must be on the stack while its own instances are expanded, or a cycle through this file
        // would go unnoticed, and must come off again so that siblings may use the same template.
        stack.push_back(full);
        loaded.node = ExpandNode(doc, path, "", "", "", true, stack, loaded.origins, problems);
        stack.pop_back();
    } else {
        // Nothing to expand: the tree read is the template, and is never copied to become it.
        loaded.node = std::move(doc);
        loaded.origins[""] = {path, ""};
    }
    // What one copy costs: the templates it instances were counted when they were read, and their
    // copies inside it when they were made; both are in this tree once.
    CountTree(loaded.node, loaded.nodes, loaded.references);
    loaded.bytes = JsonBounds::Footprint(loaded.node, std::numeric_limits<size_t>::max());
    // A tree with instances was charged node by node inside ExpandNode, while a plain one has not
    // been charged yet. A plain template of 10 nodes instanced three times costs 10 + 3 * 10 = 40.
    if (plain) {
        Spend(loaded.nodes, loaded.bytes, where, problems);
    }
    loaded.ok = problems.size() == before;
    if (!loaded.ok) {
        problems.push_back(where + ": " + named + " does not load (its problems are listed above)");
    }
    return loaded_[full] = std::move(loaded);
}

// Edits the copy in root in place. A bad entry is reported and skipped, and the remaining ones are
// still applied.
void TemplateInstancer::ApplyOverrides(const Json& overrides, const std::string& templatePath,
                                       const std::string& file, const std::string& source,
                                       const std::string& expanded, Json& root,
                                       std::map<std::string, Origin>& origins,
                                       std::vector<std::string>& problems) {
    const auto error = [&](const std::string& at, const std::string& what) {
        problems.push_back(file + ": " + JsonBounds::ShortPath(source + at) + ": " + what);
    };
    const std::string named = "template " + Quote(templatePath);
    if (!overrides.is_object()) {
        error("", "expected an object of node paths of " + named + ", got " + JsonBounds::Excerpt(overrides));
        return;
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string at = Step(it.key());
        std::string nodePath;
        Json* node = FindNode(root, it.key(), nodePath);
        if (!node) {
            error(at, named + " has no node " + Quote(it.key()));
            continue;
        }
        if (!it.value().is_object()) {
            error(at, "expected an object of node keys and components for node " + Quote(it.key()) + " of " +
                          named + ", got " + JsonBounds::Excerpt(it.value()));
            continue;
        }
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
            const std::string key = p.key();
            const std::string keyAt = at + Step(key);
            if (IsNodeKey(key)) {
                (*node)[key] = p.value();
                // Joins the instance's place, the node's place within the template and the key,
                // such as "/children/1" + "/children/0" + "/position".
                origins[expanded + nodePath + "/" + key] = {file, source + keyAt};
                continue;
            }
            // "Type" is the first component of that type on the node, "Type#n" the (n+1)-th.
            std::string type = key;
            size_t nth = 0;
            if (const size_t hash = key.find('#'); hash != std::string::npos) {
                type = key.substr(0, hash);
                nth = static_cast<size_t>(std::strtoul(key.c_str() + hash + 1, nullptr, 10));
            }
            Json* component = nullptr;
            size_t index = 0;
            if (auto c = node->find("components"); c != node->end() && c->is_array()) {
                size_t seen = 0;
                for (size_t i = 0; i < c->size() && !component; ++i) {
                    // The count goes up on a type match alone, because && skips the last test
                    // otherwise. For "Light#1" in Light, Sound, Light, the first Light leaves seen
                    // at 1, Sound is passed over, and the third entry matches with index 2.
                    if ((*c)[i].is_object() && (*c)[i].value("type", "") == type && seen++ == nth) {
                        component = &(*c)[i];
                        index = i;
                    }
                }
            }
            if (!component) {
                error(keyAt, "node " + Quote(it.key()) + " of " + named + " has no component " + Quote(key));
                continue;
            }
            if (!p.value().is_object()) {
                error(keyAt, "expected an object of fields of " + JsonBounds::ExcerptText(type) + ", got " +
                                 JsonBounds::Excerpt(p.value()));
                continue;
            }
            const ComponentType* t = registry_.Find(type);
            for (auto f = p.value().begin(); f != p.value().end(); ++f) {
                // The type cannot be overridden, as the component was chosen by it and its fields
                // are checked against it. "enabled" belongs to the entry and not to the type's
                // fields, so it passes even when the registry does not know the type.
                if (f.key() == "type" ||
                    (f.key() != "enabled" && (!t || !t->hasField || !t->hasField(f.key())))) {
                    error(keyAt + Step(f.key()), "component " + JsonBounds::ExcerptText(type) +
                                                     " has no field " + Quote(f.key()) + " (node " +
                                                     Quote(it.key()) + " of " + named + ")");
                    continue;
                }
                (*component)[f.key()] = f.value();
                // Recorded per field under the component's real index, so a problem with this
                // value leads to the override, while the component's other fields still lead to
                // the template.
                origins[expanded + nodePath + "/components/" + std::to_string(index) + "/" + f.key()] = {
                    file, source + keyAt + Step(f.key())};
            }
        }
    }
}

}  // namespace th
