#include "report/load_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/testing_dos.h"
#include "platform/screen/testing_display.h"
#include "platform/testing_host.h"
#include "report/reference_preload.h"
#include "session/session.h"

namespace qx::report {
namespace {

using Texts = std::vector<std::string>;

// Takes down the progress row at every look for the pause keys.
class RowKeyboard : public platform::Keyboard {
 public:
  explicit RowKeyboard(platform::Console& console) : console_(console) {}
  platform::Key readKey() override { return {}; }
  void flush() override {}
  bool pollPauseKey() override {
    rows.push_back(console_.rowText(console_.activePage(), 19));
    return false;
  }
  std::vector<std::string> rows;

 private:
  platform::Console& console_;
};

class ReadBackHost : public platform::Host {
 public:
  platform::Console& console() override { return console_; }
  platform::Keyboard& keyboard() override { return keys; }
  platform::Dos& dos() override { return files; }
  platform::Clock& clock() override { return clock_; }
  std::string commandTail() override { return {}; }
  void logScreen(std::string_view) override {}

  platform::testing::FakeDisplay display;
  platform::testing::MemoryDos files;

 private:
  platform::Console console_{display, 3};
  platform::testing::FrozenClock clock_;

 public:
  RowKeyboard keys{console_};
};

struct Outcome {
  std::vector<std::string> rows;  // at each look for the pause keys
  std::string lastRow;
  long recordCount;
  long loaded;
  long lastIndex;
  Texts sorted;
  bool operator==(const Outcome&) const = default;
};

// Reads `file` back as the work file; with `written`, after a preload was given those records.
Outcome readBack(const Texts& file, const Texts* written = nullptr, PreloadLimits limits = {}) {
  ReadBackHost host;
  session::Session ctx(host);
  ctx.pause.keysArmed = true;
  ReportState report;
  std::string bytes;
  for (const std::string& r : file) bytes += r + "\r\n";
  host.files.put("C:\\WORK.$$4", bytes);
  if (written) {
    report.preload = ReferencePreload::start(platform::ThreadBudget(2), limits);
    if (!report.preload) ADD_FAILURE() << "no thread";
    for (const std::string& r : *written) report.preload->add(r);
  }
  ReferenceLoader fresh;
  ReferenceLoader& loader = loadReferences(ctx, report, "C:\\WORK.$$4", fresh);
  Outcome out{host.keys.rows,
              host.console().rowText(0, 19),
              ctx.position.recordCount,
              loader.loadedCount(),
              0,
              {}};
  const ReferenceTable table = takeSortedReferences(report, loader, out.lastIndex);
  out.sorted.assign(table.entries.begin(), table.entries.end());
  return out;
}

// Record i of a stream with repeats, runs of one text, empty records and lower case.
std::string mixed(long i) {
  switch (i % 7) {
    case 0:
      return "";
    case 1:
      return "A" + std::to_string(i % 50);
    case 2:
      return "long text beyond sixteen bytes " + std::to_string(i % 300);
    default:
      return "V" + std::to_string(i / 3 % 1000);
  }
}

Texts stream(long n, std::string (*record)(long) = mixed) {
  Texts out;
  for (long i = 0; i < n; ++i) out.push_back(record(i));
  return out;
}

std::string distinct(long i) {
  return "NAME" + std::to_string(i);
}

TEST(LoadReferences, PreloadedRecordsReadBackAsLoadedAfterThePass) {
  const Texts streams[] = {
      {},
      {"", "A", "A", "B"},  // an empty first record, a repeat
      {"x", "X", "x", "abc", "ABC", "Abc"},
      {std::string(40, 'L'), std::string(40, 'L'), std::string(41, 'L'), "L"},
      stream(4095),
      stream(4096),
      stream(4097),
      stream(3 * 4096 + 17),
  };
  for (const Texts& records : streams) {
    SCOPED_TRACE(records.size());
    const Outcome plain = readBack(records);
    EXPECT_EQ(readBack(records, &records), plain);
    if (records.size() >= 4096) {
      EXPECT_EQ(plain.rows.size(), records.size() / 4096);
    }
  }
}

// The loader stops where its bound would be passed, or at a record longer than a batch; the
// records from there on load after the pass into the same loader.
TEST(LoadReferences, RecordsBeyondTheBoundLoadAfterThePass) {
  const Texts many = stream(20000, distinct);
  Texts longOne = stream(9000);
  longOne[5000] = std::string(70000, 'Q');
  longOne[5001] = std::string(70000, 'Q');
  const PreloadLimits small{4096, 1 << 20};
  EXPECT_EQ(readBack(many, &many, small), readBack(many));
  EXPECT_EQ(readBack(many, &many, {1 << 19, 64 * 1024}), readBack(many));
  EXPECT_EQ(readBack(longOne, &longOne), readBack(longOne));
}

// Should the file not hold what was written, the outcome is what the file alone gives.
TEST(LoadReferences, FileUnlikeTheWrittenRecordsGivesWhatTheFileHolds) {
  const Texts written = stream(9000);
  struct Case {
    const char* what;
    Texts file;
  };
  std::vector<Case> cases;
  const auto changed = [&](long at, std::string text) {
    Texts file = written;
    file[at] = std::move(text);
    return file;
  };
  cases.push_back({"early", changed(10, "EDITED")});
  cases.push_back({"at a progress row", changed(4095, "EDITED")});
  cases.push_back({"after the last progress row", changed(8999, "EDITED")});
  cases.push_back({"to lower case", changed(4, "v1")});
  cases.push_back({"shorter", Texts(written.begin(), written.begin() + 5000)});
  cases.push_back({"shorter at a row", Texts(written.begin(), written.begin() + 8192)});
  Texts longer = written;
  longer.insert(longer.end(), written.begin(), written.begin() + 3000);
  cases.push_back({"longer", longer});
  cases.push_back({"empty", {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readBack(c.file, &written), readBack(c.file));
  }
  // Beyond the bound the file is read as it stands anyway.
  const Texts many = stream(20000, distinct);
  Texts edited = many;
  edited[15000] = "EDITED";
  edited[100] = "EDITED";
  EXPECT_EQ(readBack(edited, &many, {4096, 1 << 20}), readBack(edited));
}

}  // namespace
}  // namespace qx::report
