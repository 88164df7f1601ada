#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateRef.h"

namespace th {

/// Loads designer files from one assets folder and keeps each loaded template by its path.
///
/// A template file is one node object:
///   {"name", "tag", "layer" (name or index), "active", "position" [x,y,z], "rotation" [x,y,z] (Euler
///    degrees), "scale" [x,y,z] or a number, "components": [{"type": "ClassName", "enabled": bool,
///    ...fields}], "children": [nodes]}
/// A scene file is {"nodes": [root nodes]} and may also use "scene:/Root/Child" references.
/// Every problem is reported as "file: /json/path: what is wrong"; a file with any problem is refused
/// whole and nothing is cached for it. While one file loads, with every file its references load, a
/// refused file is remembered as refused, so that however many references name it, it is read and
/// reported once (a chain of templates costs linear work); the next load tries it afresh.
///
/// Files are read through `AssetPath` and parsed through `JsonBounds`: only regular files up to the
/// size cap, nesting within the depth limits. A parsed document then goes through the registry's
/// upgrades (`ComponentRegistry::AddUpgrade`): an older form is brought up to date with one warning
/// naming the file, each time the file is loaded (once while it stays cached).
///
/// Fields declared `LoadWhenUsed` (a scene's levels) hold deferred references while deferring is on
/// (the default): at load only the path is checked, and the file is read, through this library, at the
/// reference's first use. A deferred reference that outlives its library fails to load, with an error.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::string assetsRoot,
                             const ComponentRegistry& registry = ComponentRegistry::Default());
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    /// The library that "template:" references and game code use unless given another.
    static TemplateLibrary* Default();
    static void SetDefault(TemplateLibrary* library);

    const std::string& AssetsRoot() const { return root_; }
    /// A file the program itself names (a command-line argument, a fixed file of the game): absolute,
    /// or relative to the assets root. On failure returns empty and appends to `errors`.
    TemplateRef Load(std::string_view path, std::vector<std::string>& errors);
    TemplateRef LoadScene(std::string_view path, std::vector<std::string>& errors);
    /// A file a designer file names (`template:` references): `designerPath` must resolve inside the
    /// assets root (see `AssetPath::Resolve`), unless it is, character for character, a path the program
    /// loaded through `Load`. On failure returns empty with the file's own problems appended to `errors`
    /// (only the first time it is refused) and a short reason in `why`.
    TemplateRef LoadReference(std::string_view designerPath, std::vector<std::string>& errors,
                              std::string& why);
    /// A deferred reference to the file a designer file names, or the loaded one when the file is
    /// already loaded or deferring is off; empty with a short reason in `why` when the path cannot be
    /// used (and, with deferring off, the file's problems appended to `errors`).
    TemplateRef Defer(std::string_view designerPath, std::vector<std::string>& errors, std::string& why);
    /// Off: every reference is read at load, as `validate` must, so that every file is checked.
    void SetDeferring(bool on) { deferring_ = on; }
    bool Deferring() const { return deferring_; }
    /// Loads from text (tests, tools); `name` stands for the file in messages and is not cached.
    TemplateRef LoadText(std::string_view name, std::string_view text, bool isScene,
                         std::vector<std::string>& errors);
    /// Forgets every loaded and every refused file.
    void ClearCache();

private:
    TemplateRef LoadFile(std::string_view name, const std::filesystem::path& file, bool isScene,
                         std::vector<std::string>& errors, std::string& why);
    TemplateRef Parse(const std::string& name, std::string_view text, bool isScene,
                      std::vector<std::string>& errors);

    std::string root_;
    const ComponentRegistry& registry_;
    std::map<std::string, TemplateRef, std::less<>> cache_;    ///< by canonical path
    std::map<std::string, std::string, std::less<>> refused_;  ///< canonical path -> short reason
    int openLoads_ = 0;  ///< files being loaded; `refused_` lives while one is
    std::map<std::string, TemplateRef, std::less<>> named_;  ///< what `Load` loaded, by its given path
    std::set<std::string, std::less<>> loading_;
    bool deferring_ = true;
    /// Deferred references reach the library through this, and find it gone once it is destroyed.
    std::shared_ptr<TemplateLibrary*> alive_ = std::make_shared<TemplateLibrary*>(this);
};

}  // namespace th
