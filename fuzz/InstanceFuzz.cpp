#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzPlay.h"
#include "engine/platform/Log.h"

// Millions of refused inputs would otherwise print their problems.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    th::Log::SetStderrEnabled(false);
    fuzz::FuzzPlay::ScratchAssets(TIDEHOP_FUZZ_ASSETS_DIR);
    return 0;
}

// libFuzzer's entry: one input, a small template and a level instancing it (see
// FuzzPlay::RunWithTemplate), played against a copy of the shipped assets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzPlay::RunWithTemplate(fuzz::FuzzPlay::ScratchAssets(TIDEHOP_FUZZ_ASSETS_DIR),
                                    std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
