#include "engine/core/TemplateLoader.h"

#include "engine/core/Layers.h"
#include "engine/core/TemplateLibrary.h"

namespace th {

using schema_detail::TypeName;

TemplateLoader::TemplateLoader(TemplateLibrary& library, const ComponentRegistry& registry, std::string file,
                               bool isScene)
    : library_(library),
      registry_(registry),
      file_(std::move(file)),
      isScene_(isScene),
      instancer_(library.AssetsRoot(), file_, registry) {}

void TemplateLoader::Error(const std::string& jsonPath, const std::string& what) {
    problems_.push_back(instancer_.Locate(jsonPath) + ": " + what);
}

std::shared_ptr<const Template> TemplateLoader::Load(const Json& source, std::vector<std::string>& errors) {
    const Json& doc = instancer_.Expand(source, isScene_, problems_);
    if (!problems_.empty()) {
        errors.insert(errors.end(), problems_.begin(), problems_.end());
        return nullptr;
    }
    if (isScene_) {
        if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array()) {
            Error("/", "a scene file must be an object with a \"nodes\" array");
        } else {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.key() != "nodes") {
                    Error("/" + it.key(), "unknown key '" + it.key() + "'");
                }
            }
            const Json& roots = doc["nodes"];
            for (size_t i = 0; i < roots.size(); ++i) {
                ParseNode(roots[i], "/nodes/" + std::to_string(i), -1, "", static_cast<int>(i));
            }
        }
    } else {
        ParseNode(doc, "", -1, "", 0);
    }
    for (Pending& p : nodes_) {
        ParseComponentTypes(p);
    }
    for (Pending& p : nodes_) {
        DecodeComponents(p);
    }
    if (!problems_.empty()) {
        errors.insert(errors.end(), problems_.begin(), problems_.end());
        return nullptr;
    }
    std::vector<Template::NodeEntry> entries;
    entries.reserve(nodes_.size());
    for (Pending& p : nodes_) {
        entries.push_back(std::move(p.entry));
    }
    return std::make_shared<const Template>(file_, std::move(entries));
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

void TemplateLoader::ParseNode(const Json& j, const std::string& jsonPath, int parent,
                               const std::string& relativePath, int root) {
    if (!j.is_object()) {
        Error(jsonPath, "expected a node object, got " + TypeName(j));
        return;
    }
    static const char* const kKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                        "rotation", "scale", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) {
            known = known || it.key() == k;
        }
        if (!known) {
            Error(jsonPath + "/" + it.key(), "unknown node key '" + it.key() + "'");
        }
    }
    Pending p;
    p.jsonPath = jsonPath;
    p.root = root;
    p.entry.parent = parent;
    p.entry.name = "Node";
    if (j.contains("name")) {
        FieldCodec<std::string>::Read(j["name"], *this, jsonPath + "/name", p.entry.name);
    }
    if (j.contains("tag")) {
        FieldCodec<std::string>::Read(j["tag"], *this, jsonPath + "/tag", p.entry.tag);
    }
    if (j.contains("active")) {
        FieldCodec<bool>::Read(j["active"], *this, jsonPath + "/active", p.entry.active);
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        if (l.is_string()) {
            const int index = Layers::IndexOf(l.get<std::string>());
            if (index < 0) {
                Error(jsonPath + "/layer", "no layer named '" + l.get<std::string>() + "'");
            } else {
                p.entry.layer = index;
            }
        } else if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < Layers::kCount) {
            p.entry.layer = static_cast<int>(l.get<int64_t>());
        } else {
            Error(jsonPath + "/layer", "expected a layer name or an index 0..31, got " + l.dump());
        }
    }
    ParseTransformKeys(j, jsonPath, p.entry);
    if (j.contains("components")) {
        if (j["components"].is_array()) {
            p.components = &j["components"];
        } else {
            Error(jsonPath + "/components", "expected an array, got " + TypeName(j["components"]));
        }
    }
    p.relativePath = parent < 0 ? "" : relativePath;
    const std::string childBase = parent < 0 ? "" : relativePath + "/";
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(p));
    if (j.contains("children")) {
        const Json& children = j["children"];
        if (!children.is_array()) {
            Error(jsonPath + "/children", "expected an array, got " + TypeName(children));
            return;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            std::string childName = "Node";
            if (children[i].is_object() && children[i].contains("name") && children[i]["name"].is_string()) {
                childName = children[i]["name"].get<std::string>();
            }
            ParseNode(children[i], jsonPath + "/children/" + std::to_string(i), index, childBase + childName,
                      root);
        }
    }
}

void TemplateLoader::ParseComponentTypes(Pending& p) {
    if (!p.components) {
        return;
    }
    for (size_t i = 0; i < p.components->size(); ++i) {
        const Json& c = (*p.components)[i];
        const std::string path = p.jsonPath + "/components/" + std::to_string(i);
        const ComponentType* type = nullptr;
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(path, "a component needs a \"type\" string");
        } else if (!(type = registry_.Find(c["type"].get<std::string>()))) {
            Error(path + "/type", "unknown component '" + c["type"].get<std::string>() + "'");
        }
        p.types.push_back(type);
    }
}

void TemplateLoader::DecodeComponents(Pending& p) {
    currentRoot_ = p.root;
    for (size_t i = 0; i < p.types.size(); ++i) {
        const ComponentType* type = p.types[i];
        if (!type) {
            continue;
        }
        const Json& c = (*p.components)[i];
        const std::string path = p.jsonPath + "/components/" + std::to_string(i);
        Template::ComponentEntry entry;
        entry.type = type;
        if (c.contains("enabled")) {
            FieldCodec<bool>::Read(c["enabled"], *this, path + "/enabled", entry.enabled);
        }
        entry.apply = type->decode(c, *this, path);
        p.entry.components.push_back(std::move(entry));
    }
}

int TemplateLoader::ResolveLocal(const std::string&, std::string_view relativePath) {
    while (!relativePath.empty() && relativePath.front() == '/') {
        relativePath.remove_prefix(1);
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].root == currentRoot_ && nodes_[i].relativePath == relativePath) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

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
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].entry.parent < 0 && nodes_[i].entry.name == rootName) {
            const int root = nodes_[i].root;
            for (size_t k = 0; k < nodes_.size(); ++k) {
                if (nodes_[k].root == root && nodes_[k].relativePath == rest) {
                    return static_cast<int>(k);
                }
            }
            return -1;
        }
    }
    return -1;
}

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

TemplateRef TemplateLoader::LoadTemplate(std::string_view path, const std::string& jsonPath) {
    std::vector<std::string> inner;
    TemplateRef ref = library_.Load(path, inner);
    if (!ref) {
        Error(jsonPath, "cannot load template '" + std::string(path) + "'");
        problems_.insert(problems_.end(), inner.begin(), inner.end());
    }
    return ref;
}

}  // namespace th
