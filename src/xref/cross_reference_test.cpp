#include "xref/cross_reference.h"

#include <gtest/gtest.h>

namespace qx::xref {
namespace {

// What goes in comes out, whatever the order: files going back, lines going back, large
// distances, a line at 0.
TEST(PositionList, GivesBackWhatWasPutInOrder) {
  const std::vector<std::vector<Position>> cases = {
      {},
      {{0, 1}},
      {{0, 1}, {0, 1}, {0, 2}, {0, 200000}, {0, 4000000000u}},
      {{0, 5}, {1, 1}, {2, 7}, {1, 3}, {0, 6}, {0, 2}},
      {{3, 0}, {300, 1}, {0, 0}},
  };
  for (const auto& positions : cases) {
    PositionList list;
    for (Position p : positions) list.push_back(p);
    EXPECT_EQ(std::vector<Position>(list.begin(), list.end()), positions);
    EXPECT_EQ(list.size(), positions.size());
    EXPECT_EQ(list.empty(), positions.empty());
    if (!positions.empty()) {
      EXPECT_EQ(list.front(), positions.front());
    }
  }
}

TEST(PositionList, KnowsWhetherItIsInFileAndLineOrder) {
  EXPECT_TRUE((PositionList{{0, 1}, {0, 1}, {0, 9}, {2, 1}}).inOrder());
  EXPECT_FALSE((PositionList{{0, 9}, {0, 1}}).inOrder());
  EXPECT_FALSE((PositionList{{1, 1}, {0, 9}}).inOrder());
}

}  // namespace
}  // namespace qx::xref
