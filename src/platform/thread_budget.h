#pragma once

namespace qx::platform {

// How many threads each part of a run may have, decided here and nowhere else: from
// --threads, or else from the processors this process may run on. One thread means none
// beside the program's own: the scan runs in step with the reads, the work file is loaded
// after the pass, a sort is one part and every file is written by the thread that writes it.
class ThreadBudget {
 public:
  // The pass's scan threads and a sort's parts do not gain beyond these.
  static constexpr unsigned kMostScanThreads = 3;
  static constexpr unsigned kMostSortParts = 4;
  static constexpr unsigned kMostPageWriters = 8;
  static constexpr unsigned kMostOutputWriters = 4;

  // `threads` from 1; 0 is taken as 1.
  explicit ThreadBudget(unsigned threads) : threads_(threads == 0 ? 1 : threads) {}
  // The processors this process may run on (its affinity, as taskset sets it).
  static ThreadBudget ofThisProcess();
  // --threads N when given (N > 0), else ofThisProcess().
  static ThreadBudget forOption(unsigned requested);

  unsigned threads() const { return threads_; }
  // Scan threads beside the reading one; 0: the scan runs in step with the reads.
  unsigned scanThreads() const {
    return threads_ - 1 < kMostScanThreads ? threads_ - 1 : kMostScanThreads;
  }
  // The work file's records are loaded, and the loaded table sorted, beside the pass.
  bool preload() const { return threads_ > 1; }
  // A file's full buffer goes out on a thread of its own while the next one fills.
  bool writeBehind() const { return threads_ > 1; }
  // The most parts a large sort, or a pass over the table, is split into, the calling thread
  // taking one of them.
  unsigned sortParts() const { return threads_ < kMostSortParts ? threads_ : kMostSortParts; }
  // The where-used analysis reads the sources again on a thread of its own while the work
  // file's records are read.
  bool whereUsedBeside() const { return threads_ > 1; }
  // The threads that scan the sources' facts in pieces while one reads them, beside the one
  // reading the records; 0: the reading thread scans them itself.
  unsigned factScanners() const {
    return threads_ < 3 ? 0 : threads_ - 2 < kMostScanThreads ? threads_ - 2 : kMostScanThreads;
  }
  // The threads that measure and write the hypertext pages, the calling thread among them.
  unsigned pageWriters() const { return threads_ < kMostPageWriters ? threads_ : kMostPageWriters; }

  // The threads that make the where-used files (the JSON's pieces, the tags' sort), the
  // calling thread, which writes them, among them.
  unsigned outputWriters() const {
    return threads_ < kMostOutputWriters ? threads_ : kMostOutputWriters;
  }

  bool operator==(const ThreadBudget&) const = default;

 private:
  unsigned threads_;
};

}  // namespace qx::platform
