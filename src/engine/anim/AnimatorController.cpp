#include "engine/anim/AnimatorController.h"

#include <fstream>
#include <sstream>

#include "engine/anim/AnimatorControllerReader.h"

namespace th {

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path,
                                                                   std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": /: cannot read the file");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str(), path, errors);
}

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                       const std::string& file,
                                                                       std::vector<std::string>& errors) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        errors.push_back(file + ": /: not valid JSON (" + e.what() + ")");
        return nullptr;
    }
    return AnimatorControllerReader(file, errors).Read(doc);
}

int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].hash == hash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace th
