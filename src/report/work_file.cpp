#include "report/work_file.h"

#include <utility>

#include "report/reference_preload.h"

namespace qx::report {

namespace {

// A host operation under the run's error handling: a handler that returns has it tried again.
template <class Op>
decltype(auto) attempt(ReadBackRun& run, Op&& op) {
  for (;;) {
    try {
      return op();
    } catch (const platform::DosError& e) {
      run.handleError(e);
    }
  }
}

void showLoading(platform::Console& con, long loaded) {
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
  ReadBack(ReadBackRun& run, const std::string& name, platform::InputFile& file,
           ReferenceLoader& fresh, ReferencePreload* preload)
      : run_(run), name_(name), file_(file), fresh_(fresh), loader_(&fresh), preload_(preload) {}

  ReferenceLoader& run() {
    run_.recordCount = 0;
    if (checkPreloaded()) loadRest();
    if (sortingAhead()) {
      // The loader is being sorted: what it would say is what the preload noted last.
      if (read_ % kProgressEvery != 0) showLoading(run_.console, shown_);
      run_.recordCount = preload_->last().loaded;
      return *loader_;
    }
    if (loader_->held() != 0) shown_ = loader_->addHeld();
    if (read_ % kProgressEvery != 0) showLoading(run_.console, shown_);
    run_.recordCount = loader_->loadedCount();
    return *loader_;
  }

 private:
  // False when the file ended among the preloaded records.
  bool checkPreloaded() {
    const long preloaded = preload_ ? preload_->records() : 0;
    RecordDigest digest;
    std::string_view line;
    while (read_ < preloaded) {
      if (!attempt(run_, [&] { return readRecord(file_, line, spare_); })) {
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
    std::string_view line;
    const auto readNext = [&] {
      try {
        return readRecord(file_, line, spare_);
      } catch (const platform::DosError&) {
        if (!sortingAhead()) addHeld(*loader_);
        throw;
      }
    };
    while (attempt(run_, readNext)) {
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
        attempt(run_, [&] { return run_.dos.openInput(name_); });
    std::string_view line;
    std::string spare;
    for (long i = 0; i < read_; ++i) {
      const bool got = attempt(run_, [&] {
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
    run_.recordCount = loaded;
    showLoading(run_.console, shown_);
    run_.pollPauseKeys();
  }

  ReadBackRun& run_;
  const std::string& name_;
  platform::InputFile& file_;
  ReferenceLoader& fresh_;
  ReferenceLoader* loader_;
  ReferencePreload* preload_;
  long read_ = 0;
  long shown_ = 0;  // the count as it stood before the record last read
  std::string spare_;
};

}  // namespace

WorkFile::WorkFile() : limits_(std::make_unique<PreloadLimits>()) {}

WorkFile::WorkFile(const PreloadLimits& limits)
    : limits_(std::make_unique<PreloadLimits>(limits)) {}

WorkFile::~WorkFile() = default;

void WorkFile::startWriting(std::string name, std::unique_ptr<platform::OutputFile> file,
                            const platform::ThreadBudget& threads) {
  name_ = std::move(name);
  sortParts_ = threads.sortParts();
  output_ = std::move(file);
  preload_ = ReferencePreload::start(threads, *limits_);
  feed_ = preload_.get();
}

void WorkFile::close() {
  output_->close();
  output_.reset();
}

void WorkFile::load(ReadBackRun& run) {
  fresh_.emplace();
  if (preload_) preload_->finish();
  input_ = attempt(run, [&] { return run.dos.openInput(name_); });
  loaded_ = &ReadBack(run, name_, *input_, *fresh_, preload_.get()).run();
}

SortedReferences WorkFile::takeSorted() {
  SortedReferences sorted;
  if (preload_ && preload_->loader() == loaded_ && preload_->sortingAhead()) {
    sorted.table = preload_->takeSorted(sorted.lastRepeatIndex);
  } else {
    sorted.table = loaded_->takeSorted(sortParts_);
    sorted.lastRepeatIndex = loaded_->lastRepeatIndex();
  }
  releaseMemory();
  return sorted;
}

void WorkFile::releaseMemory() {
  loaded_ = nullptr;
  feed_ = nullptr;
  preload_.reset();
  fresh_.reset();
}

void WorkFile::closeAll() {
  if (output_) {
    try {
      output_->close();
    } catch (const platform::DosError&) {
      // A file that cannot be closed cleanly is dropped all the same.
    }
    output_.reset();
  }
  input_.reset();
}

}  // namespace qx::report
