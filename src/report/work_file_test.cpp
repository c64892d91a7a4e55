#include "report/work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/testing_dos.h"
#include "platform/screen/testing_display.h"
#include "report/reference_preload.h"

namespace qx::report {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kName = "C:\\WORK.$$4";

// Counts the openings of files to read: a read-back that finds the file unlike what was
// preloaded opens it a second time.
struct CountingDos : platform::testing::MemoryDos {
  // Tells when it is dropped.
  class Input : public platform::InputFile {
   public:
    Input(std::unique_ptr<platform::InputFile> file, int& dropped)
        : file_(std::move(file)), dropped_(dropped) {}
    ~Input() override { ++dropped_; }
    bool atEnd() override { return file_->atEnd(); }
    bool readLine(std::string& line) override { return file_->readLine(line); }

   private:
    std::unique_ptr<platform::InputFile> file_;
    int& dropped_;
  };
  std::unique_ptr<platform::InputFile> openInput(const std::string& path) override {
    ++inputOpens;
    return std::make_unique<Input>(MemoryDos::openInput(path), inputsDropped);
  }
  int inputOpens = 0;
  int inputsDropped = 0;
};

// A run that reads the work file back: the progress row is taken down at every look for the
// pause keys, and a failed host operation is tried again as often as `retries` allows.
struct ReadBackHarness {
  platform::testing::FakeDisplay display;
  platform::Console console{display, 3};
  CountingDos dos;
  std::vector<std::string> rows;
  long recordCount = -1;
  int retries = 0;
  ReadBackRun run{dos, console,
                  [this](const platform::DosError& e) {
                    if (retries-- == 0) throw e;
                  },
                  [this] { rows.push_back(console.rowText(console.activePage(), 19)); },
                  recordCount};
};

struct Outcome {
  std::vector<std::string> rows;  // at each look for the pause keys
  std::string lastRow;
  long recordCount;
  long lastIndex;
  Texts sorted;
  bool operator==(const Outcome&) const = default;
};

std::string bytesOf(const Texts& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";
  return bytes;
}

Outcome loadSorted(WorkFile& work, ReadBackHarness& h) {
  work.load(h.run);
  Outcome out{h.rows, h.console.rowText(0, 19), h.recordCount, 0, {}};
  SortedReferences sorted = work.takeSorted();
  out.lastIndex = sorted.lastRepeatIndex;
  const std::vector<std::string> texts = sorted.table.texts();
  out.sorted.assign(texts.begin(), texts.end());
  return out;
}

// Reads `file` back as the work file; with `written`, after those records were written with a
// preload beside the writing (and the file then made to hold `file`).
Outcome readBack(const Texts& file, const Texts* written = nullptr, PreloadLimits limits = {}) {
  ReadBackHarness h;
  WorkFile work(limits);
  work.startWriting(kName, h.dos.openOutput(kName), platform::ThreadBudget(written ? 2 : 1));
  if (written)
    for (const std::string& r : *written) work.write(r);
  work.close();
  h.dos.put(kName, bytesOf(file));
  return loadSorted(work, h);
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

std::string distinct(long i) { return "NAME" + std::to_string(i); }

TEST(WorkFile, PreloadedRecordsReadBackAsLoadedAfterThePass) {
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
TEST(WorkFile, RecordsBeyondTheBoundLoadAfterThePass) {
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
TEST(WorkFile, FileUnlikeTheWrittenRecordsGivesWhatTheFileHolds) {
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

// A write that fails is tried again by the caller: the record is in the file once, and the
// preload took it once, so that the read-back opens the file only once.
TEST(WorkFile, AWriteTriedAgainIsLoadedOnce) {
  const Texts records = stream(3 * 4096 + 5);
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    ReadBackHarness h;
    WorkFile work;
    work.startWriting(kName, h.dos.openOutput(kName), platform::ThreadBudget(threads));
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i % 1000 == 7) h.dos.writeErrors[kName] = {61, 61};
      for (;;) {
        try {
          work.write(records[i]);
          break;
        } catch (const platform::DosError& e) {
          EXPECT_EQ(e.number, 61);
        }
      }
    }
    work.close();
    EXPECT_EQ(h.dos.file(kName), bytesOf(records));
    EXPECT_EQ(loadSorted(work, h), readBack(records));
    EXPECT_EQ(h.dos.inputOpens, 1);
  }
}

// A failed read of the file is handled as the run's handler decides: tried again, the read
// goes on where it failed and the outcome is the same.
TEST(WorkFile, AFailedReadTriedAgainGoesOnWhereItFailed) {
  const Texts records = stream(2 * 4096 + 9);
  ReadBackHarness h;
  h.retries = 1;
  WorkFile work;
  work.startWriting(kName, h.dos.openOutput(kName), platform::ThreadBudget(1));
  work.close();
  h.dos.put(kName, bytesOf(records));
  h.dos.openErrors[kName] = {53};
  EXPECT_EQ(loadSorted(work, h), readBack(records));
  EXPECT_EQ(h.retries, 0);
}

// Every way out of a run closes the file written (a failing close dropped all the same) and
// then drops the file read back, which stays open from the load until then.
TEST(WorkFile, CloseAllClosesTheWrittenFileAndDropsTheReadOne) {
  ReadBackHarness h;
  {
    WorkFile work;
    work.startWriting(kName, h.dos.openOutput(kName), platform::ThreadBudget(1));
    work.write("A");
    work.closeAll();
    EXPECT_EQ(h.dos.closed, std::vector<std::string>{kName});
    EXPECT_FALSE(work.writing());
    work.closeAll();
    EXPECT_EQ(h.dos.closed.size(), 1u);
  }
  WorkFile work;
  work.startWriting(kName, h.dos.openOutput(kName), platform::ThreadBudget(2));
  work.write("A");
  work.close();
  work.load(h.run);
  work.takeSorted();
  EXPECT_EQ(h.dos.inputsDropped, 0);
  work.closeAll();
  EXPECT_EQ(h.dos.inputsDropped, 1);
}

}  // namespace
}  // namespace qx::report
