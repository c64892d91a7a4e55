/*
 * Reports free memory and stack for display, and tells the system which pages are no longer needed
 * or soon will be. A frozen sampler returns constants, while a live one measures and reuses its
 * last result for a short time.
 */
#include "platform/memory_figures.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace qx::platform {

namespace {
constexpr auto kSampleEvery = std::chrono::milliseconds(100);
}

void returnFreeMemory() {
  malloc_trim(0);
}

void giveBackMemory(void* from, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down, so bytes sharing an edge page survive. With
  // 4096-byte pages, 16384 bytes from offset 2048 give back 4096 to 16383.
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) / page * page;
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void prepareForWriting(void* from, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Rounded outwards, unlike above: contents are kept, so edge pages may be included.
  const auto begin = reinterpret_cast<std::uintptr_t>(from) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes + page - 1) / page * page;
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)bytes;
#endif
}

MemorySampler::MemorySampler(bool frozen) : frozen_(frozen) {
  if (frozen_) return;
  pthread_attr_t attr;
  // The bound is that of the constructing thread, so samples should be taken there.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0)
      stackLow_ = reinterpret_cast<std::uintptr_t>(addr);
    pthread_attr_destroy(&attr);
  }
}

MemoryFigures MemorySampler::measure() const {
  MemoryFigures f;
  struct sysinfo si {};
  if (sysinfo(&si) == 0)
    f.memory = (static_cast<double>(si.freeram) + static_cast<double>(si.bufferram)) * si.mem_unit;
  f.text = static_cast<double>(mallinfo2().fordblks) + f.memory;
  // The address of a local marks the current stack depth.
  char probe = 0;
  auto here = reinterpret_cast<std::uintptr_t>(&probe);
  if (stackLow_ != 0 && here > stackLow_) f.stack = static_cast<double>(here - stackLow_);
  return f;
}

MemoryFigures MemorySampler::sample() {
  if (frozen_) return kFrozenMemoryFigures;
  auto now = std::chrono::steady_clock::now();
  // The first call must measure, as last_ holds only zeros.
  if (!haveLast_ || now - when_ >= kSampleEvery) {
    last_ = measure();
    when_ = now;
    haveLast_ = true;
  }
  return last_;
}

}  // namespace qx::platform
