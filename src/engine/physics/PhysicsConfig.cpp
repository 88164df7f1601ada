/*
 * Holds the process-wide table of which layers collide and fills it from a JSON file. The table is
 * 32 masks of 32 bits, one row per layer, and edits go through one helper that keeps it symmetric.
 * The loader collects every problem it can find while working on local names and a local matrix.
 * Only when no error was added does it replace the layer names and the shared table, so a bad file
 * leaves both as they were.
 */
#include "engine/physics/PhysicsConfig.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

constexpr uint32_t kAll = 0xffffffffu;

// The table is a local static, so it is filled with ones on first use, even if that comes from
// another static's initialiser.
std::array<uint32_t, 32>& Table() {
    static std::array<uint32_t, 32> table = [] {
        std::array<uint32_t, 32> t;
        t.fill(kAll);
        return t;
    }();
    return table;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// Writes both halves of the matrix so that it stays symmetric. Ignoring layers 1 and 3 clears bit
// 3 (0x8) in row 1 and bit 1 (0x2) in row 3; with a == b the same bit is written twice. Callers
// must pass indices in 0..31, as nothing is checked here.
void Apply(std::array<uint32_t, 32>& t, int a, int b, bool collides) {
    if (collides) {
        t[a] |= 1u << b;
        t[b] |= 1u << a;
    } else {
        t[a] &= ~(1u << b);
        t[b] &= ~(1u << a);
    }
}

}  // namespace

uint32_t PhysicsConfig::CollisionMask(int layer) {
    // An out-of-range layer gets an empty mask: it collides with nothing.
    return ValidLayer(layer) ? Table()[layer] : 0u;
}

bool PhysicsConfig::Collides(int a, int b) {
    // The range checks come first because they guard both the array index and the shift. The shift
    // binds tighter than the &, so this reads bit b of row a.
    return ValidLayer(a) && ValidLayer(b) && (Table()[a] >> b & 1u);
}

void PhysicsConfig::SetCollides(int a, int b, bool collides) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("PhysicsConfig::SetCollides: layers " + std::to_string(a) + " and " + std::to_string(b) +
                   " must both be in 0..31");
        return;
    }
    Apply(Table(), a, b, collides);
}

const std::array<uint32_t, 32>& PhysicsConfig::Matrix() {
    return Table();
}

void PhysicsConfig::Reset() {
    Table().fill(kAll);
}

bool LoadPhysicsConfig(const std::string& path, std::vector<std::string>& errors) {
    // The caller's list may already hold messages from elsewhere, so success is judged by growth,
    // not by emptiness.
    const size_t errorsBefore = errors.size();
    auto fail = [&](const std::string& where, const std::string& what) {
        errors.push_back(path + ": " + where + ": " + what);
    };

    std::ifstream in(path);
    if (!in) {
        fail("/", "cannot open the file");
        return false;
    }
    // The false turns parse exceptions off; a syntax error gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        fail("/", "not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        fail("/", "expected an object");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "layers" && key != "ignore") {
            fail("/" + key, "unknown key (expected \"layers\" or \"ignore\")");
        }
    }

    // Index 0 is named up front, so "ignore" can refer to "Default" even when the file has no
    // "layers".
    std::array<std::string, 32> names;
    names[0] = "Default";
    if (doc.contains("layers")) {
        const nlohmann::json& layers = doc["layers"];
        if (!layers.is_array()) {
            fail("/layers", "expected an array of layer names");
        } else if (layers.size() > 32) {
            fail("/layers", "at most 32 layers, found " + std::to_string(layers.size()));
        } else {
            std::set<std::string> seen;
            for (size_t i = 0; i < layers.size(); ++i) {
                const std::string where = "/layers/" + std::to_string(i);
                if (!layers[i].is_string()) {
                    fail(where, "expected a layer name (string)");
                    continue;
                }
                const std::string name = layers[i].get<std::string>();
                if (i == 0 && name != "Default") {
                    fail(where, "layer 0 must be \"Default\"");
                    continue;
                }
                // Tested before the duplicate check, so several indices may be left unnamed.
                if (name.empty()) {
                    continue;
                }
                if (!seen.insert(name).second) {
                    fail(where, "layer name \"" + name + "\" is used twice");
                    continue;
                }
                names[i] = name;
            }
        }
    }

    // Returns -1 for an unknown name. An empty name must not match, or it would find the first
    // unnamed index.
    auto indexOf = [&](const std::string& name) {
        for (int i = 0; i < 32; ++i) {
            if (!name.empty() && names[static_cast<size_t>(i)] == name) {
                return i;
            }
        }
        return -1;
    };

    std::array<uint32_t, 32> matrix;
    matrix.fill(kAll);
    if (doc.contains("ignore")) {
        const nlohmann::json& ignore = doc["ignore"];
        if (!ignore.is_array()) {
            fail("/ignore", "expected an array of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < ignore.size(); ++i) {
                const std::string where = "/ignore/" + std::to_string(i);
                const nlohmann::json& pair = ignore[i];
                if (!pair.is_array() || pair.size() != 2) {
                    fail(where, "expected a pair of layer names");
                    continue;
                }
                // Both entries start at -1 and are checked separately, so a pair with two bad
                // names gives two errors and is not applied.
                int idx[2] = {-1, -1};
                for (size_t k = 0; k < 2; ++k) {
                    const std::string at = where + "/" + std::to_string(k);
                    if (!pair[k].is_string()) {
                        fail(at, "expected a layer name (string)");
                    } else if ((idx[k] = indexOf(pair[k].get<std::string>())) < 0) {
                        fail(at, "no layer named \"" + pair[k].get<std::string>() + "\" in /layers");
                    }
                }
                if (idx[0] >= 0 && idx[1] >= 0) {
                    Apply(matrix, idx[0], idx[1], false);
                }
            }
        }
    }

    // Nothing shared has been touched up to here; everything below must not fail halfway.
    if (errors.size() != errorsBefore) {
        return false;
    }
    Layers::Reset();
    // Starts at 1 because index 0 can only be "Default" by now.
    for (int i = 1; i < 32; ++i) {
        if (!names[static_cast<size_t>(i)].empty()) {
            Layers::Define(i, names[static_cast<size_t>(i)]);
        }
    }
    Table() = matrix;
    return true;
}

}  // namespace th
