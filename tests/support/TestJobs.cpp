/*
 * Reads the job limit from the environment afresh on each call, as number or text.
 */
#include "support/TestJobs.h"

#include <cstdlib>

namespace th::test {

int TestJobs() {
    constexpr int kDefault = 2;
    const char* text = std::getenv("TIDEHOP_TEST_JOBS");
    if (text == nullptr || *text == '\0') {
        return kDefault;
    }
    char* end = nullptr;
    const long jobs = std::strtol(text, &end, 10);
    // Trailing characters ("8x") fail the end check; overflow saturates `strtol`, so the range
    // check rejects it.
    return *end == '\0' && jobs >= 1 && jobs <= 64 ? static_cast<int>(jobs) : kDefault;
}

std::string TestJobsText() {
    return std::to_string(TestJobs());
}

}  // namespace th::test
