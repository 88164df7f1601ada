#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/anim/Animator.h"

namespace th {
namespace {

// Hashes are kept by game code across runs, so they must be exactly 32-bit FNV-1a.
static_assert(Animator::StringToHash("") == std::bit_cast<int32_t>(0x811c9dc5u));

TEST(AnimHashTest, IsFnv1a32) {
    EXPECT_EQ(Animator::StringToHash("a"), std::bit_cast<int32_t>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), std::bit_cast<int32_t>(0xbf9cf968u));
    EXPECT_NE(Animator::StringToHash("Jump"), Animator::StringToHash("jump"));
}

}  // namespace
}  // namespace th
