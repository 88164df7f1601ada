#pragma once

#include <cstdint>

namespace bench {

/// Counts every call of the global operator new in this program (the counter is replaced in
/// AllocationCounter.cpp, linked into each benchmark that reports allocations).
uint64_t AllocationCount();

}  // namespace bench
