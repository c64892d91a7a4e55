/*
 * Checks the setup file in both directions through a fake disk: what a save writes, how odd values
 * are read, and what becomes of short files and disk errors. Most cases build a twelve-line file
 * from six settings, load it into fresh state and compare the result field by field. The failure
 * cases queue error numbers for the file's key, so that a chosen open or write fails.
 */
#include "setup/setup_file.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::setup {
namespace {

using platform::testing::TestHost;

constexpr char kPath[] = "C:\\TOOLS\\$tovim.qk$";

std::string setupFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Puts the six settings between the two header and four trailer lines. With six values the result
// is exactly the twelve that reading demands; a case that needs fewer removes lines afterwards.
std::vector<std::string> twelveLines(std::vector<std::string> values) {
  std::vector<std::string> lines = {kPath, "Quorvex Program"};
  lines.insert(lines.end(), values.begin(), values.end());
  for (const char* l : {"Printer Setup 1", "QX-SETUP-01", "01-02-2026", "03:04:05"})
    lines.push_back(l);
  return lines;
}

struct Loaded {
  std::string device;
  int length, width, lpi, other;
  std::string formFeed;
};

// Each call starts from its own host and settings, so a value left by an earlier load cannot hide
// a field that was not filled.
Loaded load(const std::string& text) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::PageSettings page;
  host.dosFake.put(kPath, text);
  loadSettings(ctx, settings, page, kPath);
  const auto& s = settings;
  return {s.printerDevice, s.pageLength,        page.layoutWidth,
          s.linesPerInch,  s.otherLinesPerInch, page.formFeedText};
}

// The state after a load that found nothing usable: empty texts and zeros, before applyDefaults
// has had its turn.
void expectEmpty(const Loaded& l) {
  EXPECT_EQ(l.device, "");
  EXPECT_EQ(l.length, 0);
  EXPECT_EQ(l.width, 0);
  EXPECT_EQ(l.lpi, 0);
  EXPECT_EQ(l.other, 0);
  EXPECT_EQ(l.formFeed, "");
}

TEST(SetupFile, SavesTwelveLinesThatLoadBack) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::PageSettings page;
  auto& s = settings;
  s.printerDevice = "lpt3:";
  s.pageLength = 88;
  page.layoutWidth = 80;
  s.linesPerInch = 8;
  s.otherLinesPerInch = 6;
  page.formFeedText = "\f";
  saveSettings(ctx, settings, page, kPath);
  // The numbers carry the leading blank that saving gives them, while the texts are stored as they
  // are.
  EXPECT_EQ(host.dosFake.file(kPath),
            setupFile(twelveLines({"lpt3:", " 88", " 80", " 8", " 6", "\f"})));

  Loaded l = load(host.dosFake.file(kPath));
  EXPECT_EQ(l.device, "lpt3:");
  EXPECT_EQ(l.length, 88);
  EXPECT_EQ(l.width, 80);
  EXPECT_EQ(l.lpi, 8);
  EXPECT_EQ(l.other, 6);
  EXPECT_EQ(l.formFeed, "\f");

  // Page format control off is an empty line, still one value.
  page.formFeedText.clear();
  saveSettings(ctx, settings, page, kPath);
  EXPECT_EQ(load(host.dosFake.file(kPath)).formFeed, "");
  // The spacing before the empty line is checked too: a lost line would leave eleven values and
  // turn it into 0.
  EXPECT_EQ(load(host.dosFake.file(kPath)).other, 6);
}

TEST(SetupFile, ReadsValuesAsInputDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> values;
    Loaded expected;
  } cases[] = {
      {"lpt2 with a form feed",
       {"lpt2:", " 88", " 80", " 8", " 6", "\f"},
       {"lpt2:", 88, 80, 8, 6, "\f"}},
      {"whole part, not rounded",
       {"lpt1:", " 66.9", " 80.7", " 6", " 8", ""},
       {"lpt1:", 66, 80, 6, 8, ""}},
      {"leading blanks and non-numbers",
       {"   lpt1:", "abc", "", "  6", " 8x", ""},
       {"lpt1:", 0, 0, 6, 8, ""}},
      {"a quoted value keeps its comma",
       {"\"lpt1:,x\" junk", " 66", " 80", " 6", " 8", ""},
       {"lpt1:,x", 66, 80, 6, 8, ""}},
      {"tabs are dropped",
       {"lp\tt1:", " 66", " 80", " 6", " 8", "\t"},
       {"lpt1:", 66, 80, 6, 8, ""}},
      {"too large for the field",
       {"lpt1:", " 99999", " 80", " 6", " 8", ""},
       {"lpt1:", 0, 80, 6, 8, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole file goes through the reader, so a value that split or vanished would also shift
    // the fields after it.
    Loaded l = load(setupFile(twelveLines(c.values)));
    EXPECT_EQ(l.device, c.expected.device);
    EXPECT_EQ(l.length, c.expected.length);
    EXPECT_EQ(l.width, c.expected.width);
    EXPECT_EQ(l.lpi, c.expected.lpi);
    EXPECT_EQ(l.other, c.expected.other);
    EXPECT_EQ(l.formFeed, c.expected.formFeed);
  }
}

TEST(SetupFile, ACommaSplitsALineAndShiftsTheValues) {
  // The comma makes seven values out of six lines. The six slots take the first six, "lpt1:", "x",
  // 66, 80, 6 and 8, and the form feed is pushed out of the settings. The count of twelve is
  // reached one line before the end.
  Loaded l = load(setupFile(twelveLines({"lpt1:,x", " 66", " 80", " 6", " 8", "\f"})));
  EXPECT_EQ(l.device, "lpt1:");
  EXPECT_EQ(l.length, 0);  // "x"
  EXPECT_EQ(l.width, 66);
  EXPECT_EQ(l.lpi, 80);
  EXPECT_EQ(l.other, 6);
  EXPECT_EQ(l.formFeed, "8");  // blanks before a value are skipped
}

TEST(SetupFile, AnythingShortOfTwelveValuesLoadsAsNoFile) {
  auto lines = twelveLines({"lpt2:", " 88", " 80", " 8", " 6", "\f"});
  auto eleven = lines;
  // Dropping the time line alone leaves eleven values, and even the complete settings before it
  // are then refused.
  eleven.pop_back();
  expectEmpty(load(setupFile(eleven)));
  // Code 26 ends the file.
  expectEmpty(load(setupFile(lines).insert(30, "\x1a")));

  // The insertion at offset 30 above falls inside the title line: the path and its line end take
  // 21 characters. That read therefore ends at the second of twelve values. From here on the file
  // is first absent, then present but impossible to open.
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::PageSettings page;
  loadSettings(ctx, settings, page, kPath);  // no file
  expectEmpty({settings.printerDevice, settings.pageLength, page.layoutWidth, settings.linesPerInch,
               settings.otherLinesPerInch, page.formFeedText});

  host.dosFake.put(kPath, setupFile(lines));
  // The content is valid this time, so the empty device below can come only from the failed open.
  host.dosFake.openErrors[platform::testing::MemoryDos::key(kPath)] = {57};
  loadSettings(ctx, settings, page, kPath);
  EXPECT_EQ(settings.printerDevice, "");
}

TEST(SetupFile, AFailedWriteIsAbandonedSilently) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::PageSettings page;
  settings.printerDevice = "lpt2:";
  // The zeros let three writes through and the fourth, the page length, fails.
  host.dosFake.writeErrors[platform::testing::MemoryDos::key(kPath)] = {0, 0, 0, 61};
  saveSettings(ctx, settings, page, kPath);  // no exception
  // The file is closed even though its writing was broken off.
  EXPECT_EQ(host.dosFake.closed,
            std::vector<std::string>{platform::testing::MemoryDos::key(kPath)});
  loadSettings(ctx, settings, page, kPath);  // the three lines written read back as no file
  EXPECT_EQ(settings.printerDevice, "");

  // Here the open fails, so there is no file to close and the save must still return quietly.
  host.dosFake.openErrors[platform::testing::MemoryDos::key(kPath)] = {70};
  saveSettings(ctx, settings, page, kPath);
}

TEST(SetupFile, AReadWithoutAPathLeavesTheSlots) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::PageSettings page;
  std::vector<std::string> slots = {"a", "b"};
  // The slots hold text beforehand, which tells "left alone" from "emptied".
  fieldFile(ctx, "", FieldOp::read, slots);
  EXPECT_EQ(slots, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qx::setup
