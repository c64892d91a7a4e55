#include "text/byte_moves.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::text {
namespace {

// Every length through three 16-byte moves: the copy is exact and nothing beside it is touched.
TEST(CopyBytes, CopiesExactlyTheBytesAsked) {
  for (std::size_t n = 0; n <= 50; ++n) {
    std::string from;
    for (std::size_t i = 0; i < n; ++i) from += static_cast<char>('A' + i % 26);
    std::string to(n + 32, '.');
    copyBytes(to.data() + 16, from.data(), n);
    EXPECT_EQ(to, std::string(16, '.') + from + std::string(16, '.')) << "length " << n;
  }
}

}  // namespace
}  // namespace qx::text
