/*
 * Walks the node tree of a parsed JSON document and rewrites, in place, the component list of each
 * node in the older carrier form. Small predicates classify single components, `NeedsUpgrade`
 * judges a whole list and `Upgrade` edits it. `Apply` drives them over the tree and turns what was
 * changed into one warning text. An upgraded list contains a `CarrierGround`, so a second pass
 * over the same document changes nothing.
 */
#include "game/control/CarrierUpgrade.h"

#include <vector>

#include "engine/core/JsonBounds.h"

namespace game {
namespace {

// The tests run in this order so that a malformed entry (a number, an object without a string
// type) yields false before its type is compared.
bool IsComponent(const th::Json& c, const char* type) {
    return c.is_object() && c.contains("type") && c["type"].is_string() && c["type"] == type;
}

bool IsCollider(const th::Json& c) {
    return IsComponent(c, "SphereCollider") || IsComponent(c, "BoxCollider") ||
           IsComponent(c, "CapsuleCollider") || IsComponent(c, "CylinderCollider");
}

bool IsDynamicBody(const th::Json& c) {
    if (!IsComponent(c, "Rigidbody")) {
        return false;
    }
    // A mistyped flag is not this form; the loader reports it where the designer wrote it.
    const auto kinematic = c.find("isKinematic");
    // An absent flag counts as dynamic. The type test comes before `get<bool>`, which must not be
    // asked of a non-boolean.
    return kinematic == c.end() || (kinematic->is_boolean() && !kinematic->get<bool>());
}

// A `CarrierGround` may stand anywhere in the list, so the loop cannot stop as soon as both flags
// are set.
bool NeedsUpgrade(const th::Json& components) {
    bool player = false;
    bool dynamic = false;
    for (const th::Json& c : components) {
        if (IsComponent(c, "CarrierGround")) {
            return false;
        }
        player = player || IsComponent(c, "Player");
        dynamic = dynamic || IsDynamicBody(c);
    }
    return player && dynamic;
}

void Upgrade(th::Json& components) {
    for (th::Json& c : components) {
        if (IsComponent(c, "Rigidbody")) {
            // Mass, drag and frozen axes meant something only to a dynamic body.
            th::Json body = {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}};
            // Carried over so that a body switched off in the file stays off.
            if (c.contains("enabled")) {
                body["enabled"] = c["enabled"];
            }
            // Replaced in its own slot, which keeps the index of every other component.
            c = std::move(body);
        } else if (IsCollider(c)) {
            c["isTrigger"] = true;
        }
    }
    // Appended only after the loop, since growing the array inside it would invalidate the
    // iteration.
    components.push_back({{"type", "CarrierGround"}});
}

}  // namespace

th::DocumentUpgrade CarrierUpgrade::Step() {
    return {"carrier without CarrierGround", &CarrierUpgrade::Apply};
}

std::string CarrierUpgrade::Apply(th::Json& doc) {
    // Depth first with one frame per level (the loaders bound the nesting, not the width), so a huge
    // flat file costs one pass and no more memory than its depth.
    struct Frame {
        th::Json* nodes;
        size_t next;
        std::string prefix;  ///< the JSON path of `nodes`, with a trailing '/'
    };
    std::vector<Frame> frames;
    std::vector<std::string> upgraded;
    size_t more = 0;
    const auto visit = [&](th::Json& node, const std::string& path) {
        if (!node.is_object()) {
            return;
        }
        if (auto it = node.find("components"); it != node.end() && it->is_array() && NeedsUpgrade(*it)) {
            Upgrade(*it);
            const auto name = node.find("name");
            const std::string shown = "'" +
                                      (name != node.end() && name->is_string()
                                           ? th::JsonBounds::ExcerptText(name->get<std::string>())
                                           : std::string("?")) +
                                      "' (" + th::JsonBounds::ShortPath(path.empty() ? "/" : path) + ")";
            // The first three carriers are named and the rest only counted: five of them give
            // three names and " and 2 more".
            if (upgraded.size() < 3) {
                upgraded.push_back(shown);
            } else {
                ++more;
            }
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array() && !it->empty()) {
            // The stored pointer stays good during the walk: upgrades change component lists only,
            // and no node array grows or shrinks.
            frames.push_back({&*it, 0, path + "/children/"});
        }
    };
    if (doc.is_object() && doc.contains("nodes") && doc["nodes"].is_array()) {
        frames.push_back({&doc["nodes"], 0, "/nodes/"});
    } else {
        // Without a `nodes` array the document itself is taken as the single root node, shown
        // under the path "/".
        visit(doc, "");
    }
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next >= top.nodes->size()) {
            frames.pop_back();
            continue;
        }
        // Advanced before the visit, so that the walk resumes at the next sibling once the
        // children's frame is popped.
        const size_t index = top.next++;
        th::Json& node = (*top.nodes)[index];
        const std::string path = top.prefix + std::to_string(index);
        visit(node, path);  // may push a frame: `top` is not used after this
    }
    if (upgraded.empty()) {
        return "";
    }
    std::string names;
    for (size_t i = 0; i < upgraded.size(); ++i) {
        names += (i ? ", " : "") + upgraded[i];
    }
    if (more > 0) {
        names += " and " + std::to_string(more) + " more";
    }
    return "the carrier " + names +
           " is in the first inline form (a dynamic body, no CarrierGround); brought up to date as it "
           "loads: CarrierGround added, its body kinematic, its colliders triggers. Make it an instance "
           "of templates/carrier.json to keep this warning away";
}

}  // namespace game
