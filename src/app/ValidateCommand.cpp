#include "app/ValidateCommand.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/core/AssetPath.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsConfig.h"

namespace app {
namespace {

bool LooksLikeScene(const std::string& file) {
    // Any problem reading or parsing is the loader's to report, under the file's name.
    std::string text;
    std::string why;
    nlohmann::json doc;
    return th::AssetPath::ReadText(file, text, why) && th::JsonBounds::Parse(text, doc, why) &&
           doc.is_object() && doc.contains("nodes");
}

}  // namespace

int RunValidateCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    if (cl.positional.empty()) {
        err << "tidehop validate: expected one or more files\n";
        return 2;
    }
    RegisterAllComponents();
    th::TemplateLibrary library(AssetsRoot(cl.Get("--assets").value_or("")));
    th::TemplateLibrary::SetDefault(&library);
    // Every file a scene names is checked now, not when it would be played.
    library.SetDeferring(false);
    int failed = 0;
    // Layer names in designer files come from the physics settings.
    std::vector<std::string> configErrors;
    if (!th::LoadPhysicsConfig(library.AssetsRoot() + "/physics.json", configErrors)) {
        for (const std::string& e : configErrors) {
            err << e << "\n";
        }
        ++failed;
    }
    for (const std::string& file : cl.positional) {
        std::string full;
        std::string error;
        if (!AbsolutePath(file, full, error)) {
            err << file << ": /: " << error << "\n";
            ++failed;
            continue;
        }
        std::vector<std::string> errors;
        const th::TemplateRef t =
            LooksLikeScene(full) ? library.LoadScene(full, errors) : library.Load(full, errors);
        if (t) {
            out << file << ": ok\n";
            continue;
        }
        ++failed;
        for (const std::string& e : errors) {
            err << e << "\n";
        }
    }
    th::TemplateLibrary::SetDefault(nullptr);
    return failed ? 2 : 0;
}

}  // namespace app
