#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qx::platform {

struct MemoryFigures {
  double text = 0;    // bytes the allocator could still give for text
  double memory = 0;  // available system memory
  double stack = 0;   // bytes of stack left
};

// Gives the pages of freed memory back to the system: buffers freed in the middle of the heap,
// or by threads that have ended, would otherwise still count against the run's peak.
void returnFreeMemory();
// Gives back the pages that lie wholly in [from, from + bytes) of memory still allocated, whose
// contents are no longer needed: they read as zeros if touched again.
void giveBackMemory(void* from, std::size_t bytes);
// Makes the pages of [from, from + bytes), memory still allocated, present and writable, as
// writing each would, with their contents kept: nothing where the system cannot.
void prepareForWriting(void* from, std::size_t bytes);

// Figures that a frozen run shows, so that screen pictures are the same on every machine.
inline constexpr MemoryFigures kFrozenMemoryFigures{60864, 385024, 15360};

// Samples the figures at most every 100 ms: the working row asks for them very often.
class MemorySampler {
 public:
  explicit MemorySampler(bool frozen);
  MemoryFigures sample();

 private:
  MemoryFigures measure() const;

  bool frozen_;
  MemoryFigures last_;
  bool haveLast_ = false;
  std::chrono::steady_clock::time_point when_{};
  std::uintptr_t stackLow_ = 0;  // the lowest address of this thread's stack
};

}  // namespace qx::platform
