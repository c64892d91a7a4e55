#include "xref/cross_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A list copied at every size, in its own bytes and then out on the heap, and grown after
// the copy: the copy's room must follow from its size as the original's does.
TEST(PositionList, CopiesGrowLikeTheOriginal) {
  PositionList list;
  std::vector<Position> put;
  for (std::uint32_t i = 0; i < 80; ++i) {
    PositionList copy = list;
    std::vector<Position> expected = put;
    for (std::uint32_t j = 0; j < 40; ++j) {
      copy.push_back({i % 3, 1000 * i + j});
      expected.push_back({i % 3, 1000 * i + j});
    }
    PositionList moved = std::move(copy);
    EXPECT_EQ(std::vector<Position>(moved.begin(), moved.end()), expected);
    EXPECT_EQ(moved.size(), expected.size());
    put.push_back({i % 3, 1000000 + i});
    list.push_back(put.back());
    PositionList assigned;
    assigned = list;
    EXPECT_EQ(assigned, list);
    EXPECT_EQ(std::vector<Position>(assigned.begin(), assigned.end()), put);
  }
}

TEST(ShortText, KeepsTextsOfEveryLength) {
  const std::vector<std::string> texts = {
      "", "A", "COUNT12", std::string(15, 'X'), std::string(16, 'Y'),
      std::string("AB") + '\0' + "CD" + std::string(30, 'Z')};
  for (const std::string& text : texts) {
    ShortText t(text);
    EXPECT_EQ(std::string_view(t), text);
    EXPECT_EQ(t.size(), text.size());
    EXPECT_EQ(t.empty(), text.empty());
    ShortText copy = t;
    ShortText moved = std::move(copy);
    EXPECT_EQ(moved, std::string_view(text));
    ShortText assigned("SOMETHING LONGER THAN FIFTEEN");
    assigned = moved;
    EXPECT_EQ(assigned, std::string_view(text));
    assigned.assign(assigned);  // its own text
    EXPECT_EQ(assigned, std::string_view(text));
    EXPECT_EQ(std::string(t.begin(), t.end()), text);
  }
  EXPECT_LT(ShortText("AB"), std::string_view("ABC"));
  EXPECT_LT(ShortText(std::string(20, 'A')), ShortText(std::string(20, 'A') + "B"));
}

// One short target in the list's own bytes, an ON ... GOTO list past them.
TEST(TargetList, GivesBackItsTargetsInOrder) {
  const std::vector<std::vector<std::string_view>> cases = {
      {}, {"10"}, {"10", "20"}, {"100", "LONGLABELNAME", "30", "ANOTHER.LABEL", "5", "60000"}};
  for (const auto& targets : cases) {
    TargetList list;
    for (std::string_view t : targets) list.push_back(t);
    EXPECT_EQ(std::vector<std::string_view>(list.begin(), list.end()), targets);
    EXPECT_EQ(list.size(), targets.size());
    EXPECT_EQ(TargetList(list), list);
  }
}

TEST(PositionList, KnowsWhetherItIsInFileAndLineOrder) {
  EXPECT_TRUE((PositionList{{0, 1}, {0, 1}, {0, 9}, {2, 1}}).inOrder());
  EXPECT_FALSE((PositionList{{0, 9}, {0, 1}}).inOrder());
  EXPECT_FALSE((PositionList{{1, 1}, {0, 9}}).inOrder());
}

}  // namespace
}  // namespace qx::xref
