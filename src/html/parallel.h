#pragma once

#include <cstddef>
#include <functional>

namespace qx::html {

// Runs body(i) for every i below `count` on up to `workers` threads, the calling one among
// them, in no particular order; returns when all are done. The first exception a call throws
// is thrown here, once the others have stopped taking work.
void forEachParallel(std::size_t count, unsigned workers,
                     const std::function<void(std::size_t)>& body);

// Items 0 .. count-1 made by make(slot, i) on up to `workers` threads and used by use(slot, i)
// on this thread, in order, each as soon as it and those before it are made: the making goes
// on while the items are used, never more than `slots` items ahead of the use, item i in slot
// i % slots (storage the caller keeps). This thread makes items too while it waits. The first
// exception thrown is thrown here, once every thread has stopped.
void makeInOrder(std::size_t count, unsigned workers, std::size_t slots,
                 const std::function<void(std::size_t slot, std::size_t i)>& make,
                 const std::function<void(std::size_t slot, std::size_t i)>& use);

}  // namespace qx::html
