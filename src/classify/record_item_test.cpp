#include "classify/record_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classify/testing_item_sink.h"
#include "classify/testing_keywords.h"
#include "text/byte_sweeps.h"

namespace qx::classify {
namespace {

using Strings = std::vector<std::string>;

TEST(RecordItem, FiltersAndRecords) {
  const std::string mask(1, kMaskChar);
  struct Case {
    std::string text;
    const char* record;  // nullptr: nothing recorded
    std::string after;   // the caller's variable afterwards
  } cases[] = {
      {"10", nullptr, "10"},
      {"0", nullptr, "0"},
      {".5", nullptr, ".5"},
      {"123456789012345", nullptr, "123456789012345"},
      {"007", "007", ""},
      {"10%", "10%", ""},
      {"&H1F", "&H1F", ""},
      {"1E15", "1E15", ""},
      {"1234567890123456", "1234567890123456", ""},  // sixteen digits are not written back
      {"0.5", "0.5", ""},
      {"'note", nullptr, "'note"},
      {mask, nullptr, mask},
      {"", nullptr, ""},
      {"   ", nullptr, "   "},
      {"()", nullptr, "()"},
      {"[]", nullptr, "[]"},
      {"Left$()", nullptr, ""},
      {"print", nullptr, ""},
      {"Table()", "TABLE()", ""},
      {"a$", "A$", ""},
      {"label (Start:)", "LABEL (START:)", ""},
      {"x\x84y", "X\x8EY", ""},  // code-page-437 letters are upper-cased too
  };
  for (auto& c : cases) {
    RecordingSink sink;
    std::string text = c.text;
    recordItem(text, sink);
    EXPECT_EQ(text, c.after) << c.text;
    if (c.record) {
      EXPECT_EQ(sink.records, Strings{c.record}) << c.text;
      EXPECT_EQ(sink.cells, Strings{"add:" + c.text}) << c.text;  // the cell keeps its case
    } else {
      EXPECT_TRUE(sink.records.empty()) << c.text;
      EXPECT_TRUE(sink.cells.empty()) << c.text;
    }
  }
}

TEST(RecordItem, ProcedureHeaderGetsASeparatedHeading) {
  RecordingSink sink(8);
  std::string text = "Sub Main (A%)";
  recordItem(text, sink);
  EXPECT_EQ(sink.cells,
            (Strings{"end:Sub Main (A%)", "end:Sub Main (A%)", "add:Sub Main (A%)",
                     "end:Sub Main (A%)", "add:--------", "end:", "add:Sub Main (A%)"}));
  EXPECT_EQ(sink.records, Strings{"SUB MAIN (A%)"});
  for (const char* header : {"def fnA(X) = X", "FUNCTION Area!(R)"}) {
    RecordingSink s(3);
    std::string t = header;
    recordItem(t, s);
    EXPECT_EQ(s.cells.size(), 7u) << header;
  }
}

TEST(RecordItem, ProcedureEndGetsARuleOnlyForTheWholeText) {
  RecordingSink sink(5);
  std::string text = "End Sub";
  recordItem(text, sink);
  EXPECT_EQ(sink.cells,
            (Strings{"add:End Sub", "end:End Sub", "add:_____", "end:", "end:End Sub"}));
  EXPECT_EQ(sink.records, Strings{"END SUB"});

  for (const char* notEnd : {"END SUB ", "END SUBX", "END IF"}) {
    RecordingSink s(5);
    std::string t = notEnd;
    recordItem(t, s);
    EXPECT_EQ(s.cells, Strings{std::string("add:") + notEnd});
  }
}

// The rules fill the layout's width whatever it is, on either side of the widths a rule is
// built for without an allocation.
TEST(RecordItem, RulesSpanTheLayoutWidth) {
  for (int width : {-1, 0, 1, 132, 255, 256, 257, 400}) {
    const auto n = static_cast<size_t>(std::max(0, width));
    RecordingSink header(width), end(width);
    std::string text = "SUB A";
    recordItem(text, header);
    text = "END SUB";
    recordItem(text, end);
    ASSERT_EQ(header.cells.size(), 7u);
    EXPECT_EQ(header.cells[4], "add:" + std::string(n, '-')) << width;
    ASSERT_EQ(end.cells.size(), 5u);
    EXPECT_EQ(end.cells[2], "add:" + std::string(n, '_')) << width;
  }
}

// The word path's judgement beside recordItem's, on words (no blanks) of every kind.
TEST(RecordItem, WordRecordAgreesWithRecordItem) {
  const std::string mask(1, kMaskChar);
  for (const std::string& word : std::vector<std::string>{
           "10", "0", "007", "10%", "1E15", "1234567890123456", "'note", mask, "()", "Left$()",
           "print", "PRINT()", "Table()", "a$", "x\x84y", "interrupt", "Interrupts", "fn",
           "FnArea()", "$include", "AVeryLongNameOfMoreThanSixteenBytes", "tagarray()", "DEFDBL",
           "usr9", "Usr10", "J",
           "ab\x87"
           "zdefghijklmnopq",
           // the first byte picks the tests
           ".5", "9A", mask + "X", "[]", "(X", "%MAX", "$STATIC", "$static()", "Jump", "yield",
           "REG", "Regs", "xor", "\x80SC", "00", "123456789012345", "7.5", "1.", "12%"}) {
    RecordingSink sink;
    std::string text = word;
    recordItem(text, sink);
    // What follows a word is read, not used; the upper-cased copy has the same room. Past a
    // statement's end it may be digits, left from a longer one.
    for (const char after : {'z', '7'}) {
      std::string padded = word + std::string(32, after);
      std::string upper(padded.size() + 16, '?');
      text::upperCaseText(std::string_view(padded).substr(0, word.size() + 16), upper.data());
      std::string buffer;
      const std::string_view record =
          wordRecord(std::string_view(padded).substr(0, word.size()), upper.data(), buffer);
      EXPECT_EQ(std::string(record), sink.records.empty() ? "" : sink.records[0])
          << word << " " << after;
    }
  }
}

// Every key, in upper and mixed case and with "()", is dropped on the word path: its first-byte filter
// must let each key's length through to the lookup.
TEST(RecordItem, WordRecordDropsEveryKey) {
  std::vector<std::string> words;
  auto add = [&](std::string_view key) {
    std::string mixed(key);
    for (size_t i = 0; i < mixed.size(); i += 2)
      if (mixed[i] >= 'A' && mixed[i] <= 'Z') mixed[i] = static_cast<char>(mixed[i] + 32);
    words.emplace_back(key);
    words.push_back(mixed);
    words.push_back(mixed + "()");
  };
  for (std::string_view key : testing::kCoreKeys) add(key);
  for (std::string_view key : testing::kExtendedKeys) add(key);
  for (const std::string& word : words) {
    std::string padded = word + std::string(32, 'z');
    std::string upper(padded.size() + 16, '?');
    text::upperCaseText(std::string_view(padded).substr(0, word.size() + 16), upper.data());
    std::string buffer;
    EXPECT_EQ(wordRecord(std::string_view(padded).substr(0, word.size()), upper.data(), buffer),
              "")
        << word;
  }
}

TEST(RecordItem, RepeatsAreRecordedEachTime) {
  RecordingSink sink;
  for (int i = 0; i < 2; ++i) {
    std::string t = "Total";
    recordItem(t, sink);
  }
  EXPECT_EQ(sink.records, (Strings{"TOTAL", "TOTAL"}));
}

}  // namespace
}  // namespace qx::classify
