#include "report/reference_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "text/basic_text.h"

namespace qx::report {
namespace {

using Texts = std::vector<std::string>;

Texts textsOf(const ReferenceTable& table) {
  return table.texts();
}

struct Loaded {
  long count;
  long lastIndex;
  Texts sorted;
};

// Sorted in as many parts as a machine of four processors or more makes.
constexpr unsigned kParts = 4;

Loaded load(const Texts& records, unsigned parts = kParts,
            std::size_t stretchKeys = ReferenceLoader::kStretchKeys) {
  ReferenceLoader loader;
  for (std::string r : records) loader.add(r);
  Loaded out{loader.loadedCount(), 0, {}};
  out.sorted = textsOf(loader.takeSorted(parts, stretchKeys));
  out.lastIndex = loader.lastRepeatIndex();
  return out;
}

TEST(ReferenceLoader, ConsecutiveRepeatsSkippedAndRepeatsMerged) {
  struct Case {
    Texts records;
    long count;
    long lastIndex;
    Texts sorted;
  };
  const Case cases[] = {
      // Loads as X, Y, X; sorted: (empty), X, (repeat emptied), Y; the last index shown is 3.
      {{"X", "X", "Y", "X"}, 3, 3, {"X", "Y"}},
      {{}, 0, 0, {}},
      {{"ONLY"}, 1, 1, {"ONLY"}},
      // An empty first record equals the empty entry before it.
      {{"", "A"}, 1, 1, {"A"}},
      // An empty record later is loaded but stands for no entry.
      {{"A", "", "A"}, 3, 2, {"A"}},
      {{"", "B", ""}, 2, 2, {"B"}},
      {{"Z", "Z", "Z"}, 1, 1, {"Z"}},
      {{"B", "A", "B", "A", "B"}, 5, 3, {"A", "B"}},
      // A greater text arriving late starts its own count.
      {{"B", "A", "B", "C", "B"}, 5, 5, {"A", "B", "C"}},
      // Longer than 16 bytes: a repeat is told past the first 16 and by the last ones too.
      {{"FUNCTION A LONGER NAME", "FUNCTION A LONGER NAME", "FUNCTION A LONGER NAMF",
        "FUNCTION B LONGER NAMF"},
       3, 3, {"FUNCTION A LONGER NAME", "FUNCTION A LONGER NAMF", "FUNCTION B LONGER NAMF"}},
  };
  for (const Case& c : cases) {
    Loaded got = load(c.records);
    EXPECT_EQ(got.count, c.count) << ::testing::PrintToString(c.records);
    EXPECT_EQ(got.lastIndex, c.lastIndex) << ::testing::PrintToString(c.records);
    EXPECT_EQ(got.sorted, c.sorted) << ::testing::PrintToString(c.records);
  }
}

TEST(ReferenceLoader, SortsByUnsignedCodes) {
  Loaded got = load({"AB", "A$",
                     "\x8E"
                     "X",
                     "A", "(GOTO 10)", "$DYNAMIC", "Z"});
  EXPECT_EQ(got.sorted, (Texts{"$DYNAMIC", "(GOTO 10)", "A", "A$", "AB", "Z",
                               "\x8E"
                               "X"}));
}

// Texts that agree in their first 8 or 16 bytes, differ only in length, or hold a code 0 or a
// high code at such a place must still come out in byte order.
TEST(ReferenceLoader, SortsTextsWithLongCommonBeginnings) {
  using namespace std::string_literals;
  const Texts records = {
      "LINE# ( 123456)",
      "LINE# ( 12345)",
      "LINE# ( 1234567890123)",
      "FUNCTION LONGNAME(B)",
      "FUNCTION LONGNAME(A)",
      "FUNCTION LONGNAME",
      "FUNCTION LONGNAMEZ",
      "FUNCTION LONGNAM\x8E"s,
      "ABCDEFGH"s,
      "ABCDEFGH\0"s,
      "ABCDEFG\0"s,
      "ABCDEFGHIJKLMNOP\0Q"s,
      "ABCDEFGHIJKLMNOP"s,
      "ABCDEFGHIJKLMNOPA",
      "ABCDEFGHIJKLMNO\xFF"s,
  };
  std::set<std::string> expected(records.begin(), records.end());
  EXPECT_EQ(load(records).sorted, Texts(expected.begin(), expected.end()));
}

// The last repeat index follows the greatest text's count, also where the greatest shares
// its first 16 bytes (all the sort keys hold) with another text, in either loading order.
TEST(ReferenceLoader, GreatestTextToldBeyondItsFirstSixteenBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string greatest;
    std::string lesser;
  };
  const Case cases[] = {
      {"ZZZZZZZZZZZZZZZZB", "ZZZZZZZZZZZZZZZZA"},
      {"ZZZZZZZZZZZZZZZZ\0"s, "ZZZZZZZZZZZZZZZZ"},
      {"ZZZZZZZZZZZZZZZZ", "ZZZZZZZZZZZZZZZ\0"s},
      {"Z\0"s, "Z"},
      {"ZZZZZZZZ\0"s, "ZZZZZZZZ"},
  };
  for (const Case& c : cases) {
    for (bool greatestFirst : {true, false}) {
      // The greatest loaded three times, the other once, and a smaller text between them.
      Texts records = {c.greatest, "A", c.greatest, "A", c.greatest};
      records.insert(greatestFirst ? records.end() : records.begin(), c.lesser);
      const Loaded out = load(records);
      EXPECT_EQ(out.lastIndex, out.count - 3 + 1) << c.lesser << greatestFirst;
      EXPECT_EQ(out.sorted.back(), c.greatest);
    }
  }
}

// Records come back upper-cased from the first pass, so only a text not seen before is looked
// at for lower case; a record in lower case must still load as its upper-cased form, found
// again under it and merged with it.
TEST(ReferenceLoader, LowerCaseRecordsLoadAsTheirUpperCase) {
  using namespace std::string_literals;
  Texts mixed = {"call x",
                 "CALL X",
                 "Label (here:)",
                 "\x84\x94\x81 \x82\xa4\x86\x87"s,
                 "{|}~\x7f`@[",
                 "a",
                 "z",
                 "A",
                 "Z",
                 "ABCDEFGz",
                 "ABCDEFGHz",
                 "zABCDEFGHIJKLMNOPQ"};
  // A lower-case letter at every place of texts of 1 to 40 bytes: the look goes word by word.
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string text(size, 'Q');
      text[at] = static_cast<char>('a' + at % 26);
      mixed.push_back(text);
    }
  }
  Texts upper;
  for (const std::string& r : mixed) upper.push_back(text::toUpper(r));
  const Loaded fromMixed = load(mixed);
  const Loaded fromUpper = load(upper);
  EXPECT_EQ(fromMixed.count, fromUpper.count);
  EXPECT_EQ(fromMixed.lastIndex, fromUpper.lastIndex);
  EXPECT_EQ(fromMixed.sorted, fromUpper.sorted);
  EXPECT_EQ(std::count(fromMixed.sorted.begin(), fromMixed.sorted.end(), "CALL X"), 1);
  // The record before counts as the same text whichever case either was read in.
  EXPECT_EQ(load({"call x", "CALL X", "Call X"}).count, 1);
  EXPECT_EQ(load({"CALL X", "call x"}).count, 1);
}

// Texts of every length up to 40 that differ in one byte only, at every place: the hash and the
// compare read words that overlap, and none of them may merge two texts.
TEST(ReferenceLoader, TextsDifferingInOneByteStayApart) {
  Texts records;
  for (std::size_t size = 1; size <= 40; ++size) {
    const std::string base(size, 'M');
    records.push_back(base);
    for (std::size_t at = 0; at < size; ++at) {
      for (char c : {'\0', 'N', '\xff'}) {
        std::string text = base;
        text[at] = c;
        records.push_back(text);
      }
    }
  }
  // Loaded twice: the second round finds every text again.
  Texts twice = records;
  twice.insert(twice.end(), records.begin(), records.end());
  const std::set<std::string> expected(records.begin(), records.end());
  const Loaded got = load(twice);
  EXPECT_EQ(got.sorted, Texts(expected.begin(), expected.end()));
  EXPECT_EQ(got.count, static_cast<long>(twice.size()));
}

// Enough texts to make the index grow several times; every text must be found again.
TEST(ReferenceLoader, ManyDistinctTextsKeptOnce) {
  ReferenceLoader loader;
  std::set<std::string> expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) {
      std::string text(1, 'V');
      text += std::to_string((i * 7919) % 5000);
      expected.insert(text);
      loader.add(text);
    }
  }
  EXPECT_EQ(loader.loadedCount(), 15000);
  EXPECT_EQ(textsOf(loader.takeSorted(kParts)), Texts(expected.begin(), expected.end()));
}

// A table large enough to be made in parts: short and long texts, the greatest counted
// across the parts, in unsigned byte order; the same when sorted a stretch at a time (the
// fewest stretches, some thousands of texts each, and as many as there may be).
TEST(ReferenceLoader, ALargeTableMadeInPartsIsTheSame) {
  Texts records;
  std::set<std::string> expected;
  for (int i = 0; i < 90000; ++i) {
    // Texts beyond 16 bytes that share their first 16 tie in the keys, in runs long enough
    // to cross the parts.
    std::string text = i % 4 == 0   ? "LINE# ( " + std::to_string(i * 7 % 90000) + " )"
                       : i % 4 == 1 ? "V" + std::to_string(i)
                       : i % 4 == 2 ? "\xE9" + std::to_string(i % 977)
                                    : "SHARED SIXTEEN B" + std::to_string(i * 13 % 90000);
    records.push_back(text);
    if (i % 5 == 0) records.push_back("\xFF LAST");
    expected.insert(text);
  }
  expected.insert("\xFF LAST");
  for (std::size_t stretch :
       {ReferenceLoader::kStretchKeys, std::size_t{45000}, std::size_t{4000}, std::size_t{1}}) {
    for (unsigned parts : {1u, 2u, kParts}) {
      const Loaded got = load(records, parts, stretch);
      EXPECT_EQ(got.sorted, Texts(expected.begin(), expected.end())) << parts << " " << stretch;
      // Every "\xFF LAST" but the first counts as a repeat of the greatest text.
      EXPECT_EQ(got.lastIndex, got.count - 18000 + 1) << parts << " " << stretch;
    }
  }
}

// More text than one storage block holds, and texts larger than any block, one too long for
// an entry to hold its size: each text must come back whole and in order, sorted whole or a
// stretch at a time.
TEST(ReferenceLoader, TextsBeyondOneBlockComeBackWhole) {
  for (std::size_t stretch : {ReferenceLoader::kStretchKeys, std::size_t{7000}}) {
    ReferenceLoader loader;
    std::set<std::string> expected;
    auto add = [&](std::string text) {
      expected.insert(text);
      loader.add(text);
    };
    for (int i = 0; i < 60000; ++i)
      add("FUNCTION NAME" + std::to_string((i * 7919) % 60000) + "(A, B, C)");
    add(std::string(3 * 1024 * 1024, 'Q'));
    add(std::string(5 * 1024 * 1024, 'R') + "1");
    add("SHORT");
    EXPECT_EQ(textsOf(loader.takeSorted(kParts, stretch)), Texts(expected.begin(), expected.end()))
        << stretch;
  }
}

// Each text is stored after its size, in one byte up to 127 and in more beyond: texts on
// either side of those steps, differing only in their last byte, come back whole and apart.
TEST(ReferenceLoader, TextsOfSizesAroundEachStoredSizeStep) {
  Texts records;
  for (std::size_t size : {127, 128, 129, 255, 256, 16383, 16384, 16385}) {
    for (char last : {'A', 'B'}) {
      std::string text(size, 'S');
      text.back() = last;
      records.push_back(text);
    }
  }
  Texts twice = records;
  twice.insert(twice.end(), records.rbegin(), records.rend());
  const std::set<std::string> expected(records.begin(), records.end());
  EXPECT_EQ(load(twice).sorted, Texts(expected.begin(), expected.end()));
}

// Holding records a batch at a time must load exactly as adding them one by one, whatever falls
// inside one batch: a repeat of the record before, a text first stored earlier in the same
// batch, a lower-case record whose upper-case form is near, an empty record, texts longer than
// a slot holds, and the index growing halfway through a batch.
TEST(ReferenceLoader, AddAllLoadsAsAddOneByOne) {
  Texts records = {"", "A", "A", "", "", "b", "B", "b", "CALL x", "CALL X", "A"};
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string((i * 7919) % 1500);
    records.push_back("V" + n);
    if (i % 3 == 0) records.push_back("V" + n);
    records.push_back("FUNCTION LONGNAME" + n + "(A, B)");
    if (i % 5 == 0) records.push_back("function longname" + n + "(a, b)");
    // Same size and same last 8 bytes as many others: only the whole text tells them apart.
    records.push_back(n + std::string(20 - n.size(), '-') + "(X$, Y$)");
    if (i % 7 == 0) records.push_back("");
  }
  struct Run {
    long count;
    long lastIndex;
    Texts sorted;
    std::vector<long> countsBefore;  // before the last record of each batch
  };
  const auto run = [&records](std::size_t batch, bool oneByOne) {
    ReferenceLoader loader;
    Run out{};
    for (std::size_t at = 0; at < records.size(); at += batch) {
      Texts held(records.begin() + at, records.begin() + std::min(at + batch, records.size()));
      if (oneByOne) {
        long before = 0;
        for (std::string& r : held) {
          before = loader.loadedCount();
          loader.add(r);
        }
        out.countsBefore.push_back(before);
      } else {
        // Held as read, each record gone once taken.
        long before = 0;
        for (std::size_t i = 0; i < held.size(); i += ReferenceLoader::kAhead) {
          for (std::size_t k = i; k < std::min(i + ReferenceLoader::kAhead, held.size()); ++k) {
            std::string record = held[k];
            loader.hold(record);
            record.assign(record.size(), '?');
          }
          before = loader.addHeld();
        }
        out.countsBefore.push_back(before);
      }
    }
    out.count = loader.loadedCount();
    out.sorted = textsOf(loader.takeSorted(kParts));
    out.lastIndex = loader.lastRepeatIndex();
    return out;
  };
  for (std::size_t batch : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{31},
                            std::size_t{32}, std::size_t{33}, std::size_t{1000}, records.size()}) {
    const Run plain = run(batch, true);
    const Run batched = run(batch, false);
    EXPECT_EQ(batched.count, plain.count) << batch;
    EXPECT_EQ(batched.lastIndex, plain.lastIndex) << batch;
    EXPECT_EQ(batched.sorted, plain.sorted) << batch;
    EXPECT_EQ(batched.countsBefore, plain.countsBefore) << batch;
  }
  // Each text once, in byte order, whichever way it was loaded.
  std::set<std::string> expected;
  for (const std::string& r : records)
    if (!r.empty()) expected.insert(text::toUpper(r));
  EXPECT_EQ(run(32, false).sorted, Texts(expected.begin(), expected.end()));
}

// Records beginning as most records do are stored shorter: around every size where the
// comparison changes (8 and 16 bytes), and beside texts that only nearly begin so, each must
// be found again when repeated, after the index has grown, and sort among the others by its
// bytes.
TEST(ReferenceLoader, TextsWithSharedBeginningsFoundAgainAndSorted) {
  Texts records = {"LINE# (", "LINE# ( ", "LINE# (!", "LINE# ((", "LINE# ( \x01", "CALL",
                   "CALL ",   "CALL  ",   "SUB",      "SUB X",    "(GOTO 1",      "(GOTO",
                   "$INCLUDE \"A\"", "DEF FNA", "LABEL (X:)", "(RESUME 9)", "(RETURN 8)"};
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i * 7919 % 100000);
    records.push_back("LINE# ( " + n + ")");
    records.push_back("(GOSUB " + n + ", " + n + ")");
    records.push_back("CALL P" + n.substr(0, i % 6));
    records.push_back("SHARED " + std::string(i % 20, 'Q') + n);
  }
  std::set<std::string> expected(records.begin(), records.end());
  Texts twice = records;
  twice.insert(twice.end(), records.rbegin(), records.rend());
  for (std::size_t stretch : {ReferenceLoader::kStretchKeys, std::size_t{3000}}) {
    ReferenceLoader loader;
    for (const std::string& r : twice) loader.add(r);
    EXPECT_EQ(textsOf(loader.takeSorted(kParts, stretch)), Texts(expected.begin(), expected.end()))
        << stretch;
  }
}

// A table made of given texts reads them back in their order, across its blocks and past a
// block's span; an empty text and an erased entry read as empty, the others untouched.
TEST(ReferenceTable, OfTextsReadsBackAndErases) {
  Texts texts;
  for (int i = 0; i < 40000; ++i)
    texts.push_back("T" + std::to_string(i) + std::string(i % 300, 'x'));
  texts.insert(texts.begin() + 5, "");
  texts.push_back(std::string((1 << 20) + 3, 'L'));
  texts.push_back("AFTER");
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  ReferenceTable table = ReferenceTable::of(views);
  ASSERT_EQ(table.size(), texts.size());
  EXPECT_EQ(textsOf(table), texts);
  table.erase(0);
  table.erase(texts.size() - 2);
  texts[0].clear();
  texts[texts.size() - 2].clear();
  EXPECT_EQ(textsOf(table), texts);
}

}  // namespace
}  // namespace qx::report
