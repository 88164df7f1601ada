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
TEST(FuzzRegressionTest, EveryFailingInputFoundNowPlaysOrIsRefused) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(TIDEHOP_FUZZ_REGRESSIONS_DIR)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        fuzz::FuzzPlay::Run(TIDEHOP_TEST_ASSETS_DIR, text.str());
    }
}

}  // namespace
}  // namespace app
