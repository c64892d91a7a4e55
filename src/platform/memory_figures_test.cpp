#include "platform/memory_figures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace qx::platform {
namespace {

// Given back, the whole pages inside the range read as zeros, and the bytes of the pages it
// only touches are kept; prepared for writing, every byte is kept.
TEST(MemoryPages, GivenBackReadsAsZerosAndPreparedKeepsItsBytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = 16 * page;
  std::unique_ptr<char[]> block(new char[size + page]);
  char* const base = block.get() + (page - reinterpret_cast<std::uintptr_t>(block.get()) % page);
  std::memset(base, 'x', size);

  prepareForWriting(base + 3, size - 6);
  for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(base[i], 'x') << i;

  giveBackMemory(base + page / 2, 4 * page);  // pages 1 to 3 wholly, 0 and 4 in part
  for (std::size_t i = 0; i < size; ++i) {
    const bool inside = i >= page && i < 4 * page;
    ASSERT_EQ(base[i], inside ? '\0' : 'x') << i;
  }
}

}  // namespace
}  // namespace qx::platform
