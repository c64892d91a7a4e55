#pragma once

#include <cstddef>
#include <functional>

namespace qx::html {

// Runs body(i) for every i below `count` on up to `workers` threads, the calling one among
// them, in no particular order; returns when all are done. The first exception a call throws
// is thrown here, once the others have stopped taking work.
void forEachParallel(std::size_t count, unsigned workers,
                     const std::function<void(std::size_t)>& body);

}  // namespace qx::html
