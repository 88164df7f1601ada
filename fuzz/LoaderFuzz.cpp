#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzPlay.h"
#include "engine/platform/Log.h"

// Millions of refused inputs would otherwise print their problems.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    th::Log::SetStderrEnabled(false);
    return 0;
}

// libFuzzer's entry: one input, loaded and played against the shipped assets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzPlay::Run(TIDEHOP_FUZZ_ASSETS_DIR, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
