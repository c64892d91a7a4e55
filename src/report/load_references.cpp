#include "report/load_references.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "report/reference_preload.h"
#include "report/reference_table.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"

namespace qx::report {

namespace {

void showLoading(session::Session& session, long loaded) {
  auto& con = session.host.console();
  double text = 0, memory = 0, stack = 0;
  con.memoryFigures(text, memory, stack);
  con.locate(19, 1);
  con.printNumber(static_cast<double>(loaded));
  con.nextZone();
  con.printNumber(text);
  con.nextZone();
  con.printNumber(memory);
  con.nextZone();
  con.printNumber(stack);
  con.newline();
}

// A record is seen where it lies in the file's buffer. The end is met by a plain read, so that
// the reads a fault counts are the same ones.
bool readRecord(platform::InputFile& file, std::string_view& line, std::string& spare) {
  if (file.readLineView(line)) return true;
  if (!file.readLine(spare)) return false;
  line = spare;
  return true;
}

// One read-back of the work file. The records the preload loaded are only checked against
// its digests, at each progress row and at the last of them; the rows show the counts it
// noted there. Should the file not hold them, the preload is given up and the records read
// so far are loaded afresh from a second opening, so that the end is the same either way.
class ReadBack {
 public:
  ReadBack(session::Session& session, ReportState& report, std::string workFileName,
           ReferenceLoader& fresh)
      : session_(session),
        report_(report),
        name_(std::move(workFileName)),
        fresh_(fresh),
        loader_(&fresh),
        preload_(report.preload.get()) {}

  ReferenceLoader& run() {
    if (preload_) preload_->finish();
    report_.workFile =
        session::attempt(session_, [&] { return session_.host.dos().openInput(name_); });
    session_.position.recordCount = 0;
    if (checkPreloaded()) loadRest();
    if (sortingAhead()) {
      // The loader is being sorted: what it would say is what the preload noted last.
      if (read_ % kProgressEvery != 0) showLoading(session_, shown_);
      session_.position.recordCount = preload_->last().loaded;
      return *loader_;
    }
    if (loader_->held() != 0) shown_ = loader_->addHeld();
    if (read_ % kProgressEvery != 0) showLoading(session_, shown_);
    session_.position.recordCount = loader_->loadedCount();
    return *loader_;
  }

 private:
  // False when the file ended among the preloaded records.
  bool checkPreloaded() {
    const long preloaded = preload_ ? preload_->records() : 0;
    platform::InputFile& file = *report_.workFile;
    RecordDigest digest;
    std::string_view line;
    while (read_ < preloaded) {
      if (!session::attempt(session_, [&] { return readRecord(file, line, spare_); })) {
        reload();
        return false;
      }
      digest.add(line);
      if (++read_ % kProgressEvery != 0) continue;
      const ReferencePreload::Mark& mark = preload_->checkpoint(read_ / kProgressEvery);
      if (mark.digest != digest.value()) {
        reload();
        progressRow(loader_->loadedCount());
        return true;
      }
      shown_ = mark.shown;
      progressRow(mark.loaded);
    }
    if (preload_ && preload_->loader() && digest.value() == preload_->last().digest) {
      loader_ = preload_->loader();
      shown_ = preload_->last().shown;
    } else if (read_ != 0) {
      reload();
    }
    return true;
  }

  // Records are read a few ahead of the loader (see hold), never past a progress row, so that
  // the rows show the same counts and the pause keys are polled after the same records. The
  // records read before a failed read are loaded before its handler runs, as they would be
  // one at a time.
  void loadRest() {
    platform::InputFile& file = *report_.workFile;
    std::string_view line;
    const auto readNext = [&] {
      try {
        return readRecord(file, line, spare_);
      } catch (const platform::DosError&) {
        if (!sortingAhead()) addHeld(*loader_);
        throw;
      }
    };
    while (session::attempt(session_, readNext)) {
      // The file holds more than was written: the table sorted ahead is not its table.
      if (sortingAhead()) reload();
      ReferenceLoader& loader = *loader_;
      loader.hold(line);
      if (++read_ % kProgressEvery == 0) {
        addHeld(loader);
        progressRow(loader.loadedCount());
      } else if (loader.held() == ReferenceLoader::kAhead) {
        addHeld(loader);
      }
    }
  }

  // The records read so far, loaded afresh from the file's start.
  void reload() {
    if (preload_) preload_->release();
    loader_ = &fresh_;
    const std::unique_ptr<platform::InputFile> again =
        session::attempt(session_, [&] { return session_.host.dos().openInput(name_); });
    std::string_view line;
    std::string spare;
    for (long i = 0; i < read_; ++i) {
      const bool got = session::attempt(session_, [&] {
        try {
          return readRecord(*again, line, spare);
        } catch (const platform::DosError&) {
          addHeld(fresh_);
          throw;
        }
      });
      if (!got) break;
      fresh_.hold(line);
      if (fresh_.held() == ReferenceLoader::kAhead) addHeld(fresh_);
    }
    addHeld(fresh_);
  }

  // The preload's loader, taken as the file's, is being sorted.
  bool sortingAhead() const { return loader_ != &fresh_ && preload_->sortingAhead(); }

  void addHeld(ReferenceLoader& loader) {
    if (loader.held() != 0) shown_ = loader.addHeld();
  }

  void progressRow(long loaded) {
    session_.position.recordCount = loaded;
    showLoading(session_, shown_);
    session::pollPauseKeys(session_);
  }

  session::Session& session_;
  ReportState& report_;
  const std::string name_;
  ReferenceLoader& fresh_;
  ReferenceLoader* loader_;
  ReferencePreload* preload_;
  long read_ = 0;
  long shown_ = 0;  // the count as it stood before the record last read
  std::string spare_;
};

}  // namespace

ReferenceLoader& loadReferences(session::Session& session, ReportState& report,
                                const std::string& workFileName, ReferenceLoader& fresh) {
  return ReadBack(session, report, workFileName, fresh).run();
}

ReferenceTable takeSortedReferences(ReportState& report, ReferenceLoader& loader,
                                    long& lastRepeatIndex) {
  ReferencePreload* preload = report.preload.get();
  if (preload && preload->loader() == &loader && preload->sortingAhead())
    return preload->takeSorted(lastRepeatIndex);
  ReferenceTable table = loader.takeSorted(platform::ThreadBudget::ofThisProcess().sortParts());
  lastRepeatIndex = loader.lastRepeatIndex();
  return table;
}

}  // namespace qx::report
