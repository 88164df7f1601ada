#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzPlay.h"

namespace app {
namespace {

// Every input the loader fuzzer ever found to crash, hang or trip a sanitizer, replayed as it ran
// there: each must now load and play 3 frames, or be refused, and nothing else. The sanitizer pass
// of the tests is what makes "nothing else" strict.
/// The files of `folder`, in name order.
std::vector<std::filesystem::path> Inputs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FuzzRegressionTest, EveryFailingInputFoundNowPlaysOrIsRefused) {
    for (const std::filesystem::path& file : Inputs(TIDEHOP_FUZZ_REGRESSIONS_DIR)) {
        SCOPED_TRACE(file.filename().string());
        fuzz::FuzzPlay::Run(TIDEHOP_TEST_ASSETS_DIR, Read(file));
    }
}

// The same for the instance fuzzer's inputs: a template, a NUL byte, a level instancing it.
TEST(FuzzRegressionTest, EveryFailingInstanceInputFoundNowPlaysOrIsRefused) {
    const std::string& scratch = fuzz::FuzzPlay::ScratchAssets(TIDEHOP_TEST_ASSETS_DIR);
    // What the fuzzer starts from plays: the template is found beside the level.
    EXPECT_TRUE(fuzz::FuzzPlay::RunWithTemplate(scratch, R"({"name": "T", "children": [{"name": "C"}]})"));
    EXPECT_TRUE(fuzz::FuzzPlay::RunWithTemplate(
        scratch, std::string(R"({"name": "T"})") + '\0' +
                     R"({"template": "fuzz/t.json", "overrides": {"": {"name": "R"}}})"));
    for (const std::filesystem::path& file :
         Inputs(std::filesystem::path(TIDEHOP_FUZZ_REGRESSIONS_DIR) / "instances")) {
        SCOPED_TRACE(file.filename().string());
        fuzz::FuzzPlay::RunWithTemplate(scratch, Read(file));
    }
}

}  // namespace
}  // namespace app
