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
};

}  // namespace fuzz
