#pragma once

namespace qx::platform {

// How many threads each part of a run may have, decided here and nowhere else: from
// --threads, or else from the processors this process may run on. The count is literal: at no
// moment are more threads of the process alive, the program's own among them. One thread means
// none beside the program's own: the scan runs in step with the reads, the work file is loaded
// after the pass, a sort is one part and every file is written by the thread that writes it.
//
// The pass is where most parts run at once: the scan threads and the reader, the preload
// thread and its team, and the two files written behind (the printer stream and the work
// file). They get the threads in the order that bought the most wall time. After the pass the
// printer stream's writer stays alive to the end of the run, and each later part leaves room
// for it.
class ThreadBudget {
 public:
  // The pass's scan threads and a sort's parts do not gain beyond these.
  static constexpr unsigned kMostScanThreads = 3;
  static constexpr unsigned kMostSortParts = 4;
  static constexpr unsigned kMostPageWriters = 8;
  static constexpr unsigned kMostOutputWriters = 4;

  // `threads` from 1; 0 is taken as 1.
  explicit ThreadBudget(unsigned threads);
  // The processors this process may run on (its affinity, as taskset sets it).
  static ThreadBudget ofThisProcess();
  // --threads N when given (N > 0), else ofThisProcess().
  static ThreadBudget forOption(unsigned requested);

  unsigned threads() const { return threads_; }
  // Scan threads beside the reading one; 0: the scan runs in step with the reads.
  unsigned scanThreads() const { return pass_.scan; }
  // With scan threads, the pass's lines are read ahead on a thread of their own.
  bool readAhead() const { return pass_.readAhead; }
  // The work file's records are loaded, and the loaded table sorted, beside the pass.
  bool preload() const { return pass_.preload; }
  // The threads that store the loaded texts beside the preload thread during the pass, at
  // most one for each of the sortParts() sets; a set without one is stored by the preload
  // thread.
  unsigned preloadTeam() const { return pass_.team; }
  // A file's full buffer goes out on a thread of its own while the next one fills.
  bool writeBehind() const { return pass_.writeBehind; }
  // The most parts a large sort, or a pass over the table, is split into, the calling thread
  // taking one of them. With the preload, the sort runs on its thread while the program's
  // own reads the work file back.
  unsigned sortParts() const { return sortParts_; }
  // The where-used analysis reads the sources again on a thread of its own while the work
  // file's records are read.
  bool whereUsedBeside() const { return whereUsedBeside_; }
  // The threads that scan the sources' facts in pieces while one reads them, beside the one
  // reading the records; 0: the reading thread scans them itself.
  unsigned factScanners() const { return factScanners_; }
  // The threads that measure and write the hypertext pages, the calling thread among them;
  // with more than one, a full index page is written by one more beside them.
  unsigned pageWriters() const { return pageWriters_; }
  // The threads that make the where-used files (the JSON's pieces, the tags' sort), the
  // calling thread, which writes them, among them; the file being written has its own writer
  // beside them when written behind.
  unsigned outputWriters() const { return outputWriters_; }

  bool operator==(const ThreadBudget& other) const { return threads_ == other.threads_; }

 private:
  struct PassShares {
    unsigned scan = 0;
    bool preload = false;
    unsigned team = 0;
    bool writeBehind = false;
    bool readAhead = false;
  };
  static PassShares passShares(unsigned threads);

  unsigned threads_;
  PassShares pass_;
  unsigned sortParts_;
  bool whereUsedBeside_;
  unsigned factScanners_;
  unsigned pageWriters_;
  unsigned outputWriters_;
};

}  // namespace qx::platform
