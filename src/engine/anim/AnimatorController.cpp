/*
 * Turns a controller file or JSON text into a finished controller. Load fetches the text and
 * passes it to FromText, which parses it and hands the document to AnimatorControllerReader. A
 * failure at any stage adds to errors and gives null.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimatorControllerReader.h"
#include "engine/core/AssetPath.h"
#include "engine/core/JsonBounds.h"

namespace th {

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path,
                                                                   std::vector<std::string>& errors) {
    std::string text;
    std::string why;
    if (!AssetPath::ReadText(path, text, why)) {
        errors.push_back(path + ": /: " + why);
        return nullptr;
    }
    return FromText(text, path, errors);
}

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                       const std::string& file,
                                                                       std::vector<std::string>& errors) {
    Json doc;
    std::string error;
    if (!JsonBounds::Parse(text, doc, error)) {
        errors.push_back(file + ": " + error);
        return nullptr;
    }
    return AnimatorControllerReader(file, errors).Read(doc);
}

// Linear scan that returns a position in parameters_, the same number a condition stores. The
// reader calls it while the layers are still being built, so it may rely on parameters_ only.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].hash == hash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace th
