#include "scan/include_line.h"

#include <gtest/gtest.h>

#include <random>

#include "scan/testing_progress.h"

namespace qx::scan {
namespace {

TEST(IncludeLine, MustBeginTheLineAndHaveSomethingAfterTheKeyword) {
  struct Case {
    std::string_view copy;
    const char* tail;  // nullptr: not an $INCLUDE line
  } cases[] = {
      {"$INCLUDE \"A.INC\"", " \"A.INC\""},
      {"  $include a.inc  ", " a.inc"},
      {"$INCLUDE", nullptr},
      {"$INCLUDE ", ""},
      {"X = 1: $INCLUDE \"A.INC\"", nullptr},
      {"$INCLUDEX", "X"},
      {"PRINT \"$\": $INCLUDE", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    RecordingProgress progress;
    auto tail = includeTail(c.copy, progress);
    ASSERT_EQ(tail.has_value(), c.tail != nullptr) << c.copy;
    if (tail) {
      EXPECT_EQ(*tail, c.tail) << c.copy;
    }
  }
}

// A line that does not mention the keyword is skipped: the check must find nothing in it and
// touch no progress row; one that mentions it anywhere is checked.
TEST(IncludeLine, OnlyALineThatMentionsTheKeywordNeedsTheCheck) {
  for (std::string_view copy : {"A$ = B$ + \"$INCLUD\"", "$", "X$", "$INCLUDE", "", "$IN CLUDE x",
                                "PRINT \"$include x\"", "A$: $Include y", "$INCLUDE a"}) {
    RecordingProgress progress;
    const bool checked = mentionsInclude(copy);
    const bool found = includeTail(copy, progress).has_value();
    if (!checked) {
      EXPECT_FALSE(found) << copy;
      EXPECT_EQ(progress.workingCalls + progress.lineCalls, 0) << copy;
    }
    EXPECT_EQ(checked, copy.find("nclude") != std::string_view::npos ||
                           copy.find("NCLUDE") != std::string_view::npos)
        << copy;
  }
}

TEST(IncludeLine, NameStopsAtTheClosingQuoteOrBeforeAComment) {
  struct Case {
    std::string_view tail, name;
  } cases[] = {
      {" \"FILE.INC\"", "FILE.INC"},
      {" \"FILE.INC\" ' note", "FILE.INC"},
      {" \"FILE.INC\" : X = 1", "FILE.INC"},
      {" \"FILE.INC", "FILE.INC"},
      {" \" FILE.INC\"", "FILE.INC"},
      {" FILE.INC", "FILE.INC"},
      {" FILE.INC ' note", "FILE.INC"},
      {" FILE.INC'note", "FILE.INC"},
      {" C:\\INC\\A.BI", "C:\\INC\\A.BI"},
      {" \"\"", ""},
      {" ' note", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    RecordingProgress progress;
    EXPECT_EQ(includeFileName(c.tail, progress), c.name) << c.tail;
  }
}

// The sixteen-byte test against the plain one, at every place in texts of every length near the
// block's: it must find "$I" or "$i" wherever it stands, across the blocks' seams too.
TEST(IncludeLine, MayMentionIncludeFindsEveryDollarI) {
  const std::string pieces[] = {"$", "i", "I", "$INCLUDE", "$inc", "x", " ", "\xC9", "\xE9", "$$"};
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int k = static_cast<int>(random() % 12); k > 0; --k) text += pieces[random() % 10];
    if (random() % 3 == 0) text.insert(0, random() % 40, 'a');
    const bool plain = text.find("$I") != std::string::npos || text.find("$i") != std::string::npos;
    EXPECT_EQ(mayMentionInclude(text), plain) << text;
    if (mentionsInclude(text)) {
      EXPECT_TRUE(mayMentionInclude(text)) << text;
    }
  }
}

}  // namespace
}  // namespace qx::scan
