#pragma once

#include <string>
#include <string_view>

namespace fuzz {

/// What the loader fuzz target does with one input, shared with the test that replays every input the
/// fuzzer ever found to fail, so that each finding stays fixed.
///
/// The input is read as a designer file (a scene when it is an object with a "nodes" list, else a
/// template) whose `template:` references and controllers resolve against `assetsRoot`, the shipped
/// assets. When it loads, it is built in a fresh scene, with fresh saved settings, and 3 frames of
/// 1/60 s run. Whatever the input, this must return without a crash, a sanitizer report or a hang.
class FuzzPlay {
public:
    FuzzPlay() = delete;

    /// True when the input loaded (and was played).
    static bool Run(const std::string& assetsRoot, std::string_view text);

    /// Where instance inputs run: a copy of `shippedRoot` in a fresh folder made by `mkdtemp` under
    /// TMPDIR, with an empty "fuzz" folder for the input's template; made on the first call of the
    /// process and removed when the process exits.
    static const std::string& ScratchAssets(const std::string& shippedRoot);

    /// An input of a small template and a level that instances it, split at the first NUL byte; with
    /// none, the whole input is the template and a fixed level instances it twice. The template is
    /// written as fuzz/t.json below `scratchRoot` (from `ScratchAssets`, and the only root this process
    /// gives this call), then the level is read and played as `Run` does. True when the level loaded.
    static bool RunWithTemplate(const std::string& scratchRoot, std::string_view input);

    /// The level used when an instance input has no NUL byte.
    static constexpr std::string_view kDefaultLevel =
        R"({"name": "L", "children": [{"template": "fuzz/t.json", "name": "A"},)"
        R"( {"template": "template:fuzz/t.json", "name": "B", "position": [2, 0, 0]}]})";
};

}  // namespace fuzz
