#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/thread_budget.h"
#include "report/record_feed.h"
#include "report/reference_table.h"

namespace qx::report {

// Progress rows and the pause keys are looked at once per this many records read back: a
// large source gives millions of them.
inline constexpr long kProgressEvery = 4096;

// What the loader may build while the pass runs beside it; the rest is loaded after the pass,
// when the pass's own memory is gone. An index of 2^23 slots (64 MiB) and 128 MiB of texts
// hold the 4,100,000 distinct texts of a 2,000,000-line program with a line number on every
// line, so that one too is loaded whole during the pass: loading it after the pass, on the
// program's own thread, made the run grow faster than its source.
struct PreloadLimits {
  std::size_t maxSlots = std::size_t{1} << 23;
  std::size_t maxTextBytes = std::size_t{128} << 20;
  // Batches waiting before the loader's team stores their texts (it costs more processor
  // time than the one thread, so it helps only once that thread falls behind the pass).
  std::size_t teamFrom = 8;
};

// Loads the work file's records into a ReferenceLoader on a thread of its own while the pass
// writes them. Reading the file back then only has to check that it holds what was loaded.
//
// The pass hands over each record it has written; they travel in a few fixed batches. The
// thread loads them as the read-back would (the same hold and addHeld calls) and notes, at
// every kProgressEvery-th record, what a progress row shows there and a digest of the records
// so far.
class ReferencePreload final : public RecordFeed {
 public:
  // What the read-back shows at a record: the count before it and after it, and the digest of
  // the records up to it.
  struct Mark {
    std::uint64_t digest = 0;
    long shown = 0;
    long loaded = 0;
  };

  // Null when the budget has no thread for it (on one processor the thread would only take
  // turns with the pass) or none can be had: everything is then loaded after the pass. A sort
  // ahead is made in the budget's sort parts.
  static std::unique_ptr<ReferencePreload> start(const platform::ThreadBudget& threads,
                                                 PreloadLimits limits = {});
  ReferencePreload(PreloadLimits limits, unsigned sortParts);
  ~ReferencePreload();  // stops the thread wherever it is
  ReferencePreload(const ReferencePreload&) = delete;
  ReferencePreload& operator=(const ReferencePreload&) = delete;

  // add(record) takes each record as written, in order. Once the loader has stopped (its
  // bound reached) it does nothing.

  // Ends the feed and waits for the thread to load what it was given. Only then may the
  // rest be asked. When every record written was loaded, the loader's table is sorted from
  // here on, on a thread of its own, while the file is read back; the loader must not be
  // touched then but through takeSorted or release.
  void finish();
  bool sortingAhead() const { return sorting_; }
  // Once sorting ahead: waits for the table and gives it, with the loader's lastRepeatIndex.
  // What stopped the sort (out of memory) is thrown here.
  ReferenceTable takeSorted(long& lastRepeatIndex);
  // The records loaded, the first ones written; 0 when the loader had to be given up.
  long records() const { return records_; }
  // The mark at record n * kProgressEvery, for n from 1 while that is within records().
  const Mark& checkpoint(long n) const { return checkpoints_[static_cast<std::size_t>(n - 1)]; }
  // The mark at the last record loaded.
  const Mark& last() const { return last_; }
  // The loader holding the records; null when it was given up.
  ReferenceLoader* loader() { return loader_ ? &*loader_ : nullptr; }
  // Frees the loader and what it built.
  void release();

 private:
  // The thread is woken only once several batches wait for it: a wake-up costs more than
  // loading a batch's first records.
  static constexpr std::size_t kBatches = 48;
  static constexpr std::size_t kWakeAt = 2;
  static constexpr std::size_t kBatchBytes = 64 * 1024 - 1;  // so that a size fits 16 bits
  static constexpr std::size_t kBatchRecords = 8 * 1024;
  // Its slice of the batches' one block: a block that large goes back to the system when
  // freed, before the loading after the pass reaches the run's peak of memory.
  struct Batch {
    char* bytes = nullptr;           // kBatchBytes
    std::uint16_t* sizes = nullptr;  // kBatchRecords
    std::size_t count = 0;
  };
  static constexpr std::size_t kSlice = kBatchBytes + 1 + kBatchRecords * sizeof(std::uint16_t);

  void addSlowly(std::string_view record) override;
  void fill(Batch& batch);
  void stopFeeding();
  // Hands the batch being filled to the thread and, unless it is the last, waits for room
  // for the next; false when the feed ends here.
  bool handOver(bool last);
  void run();
  // False once the bound is reached: the records from there on are not loaded.
  bool load(const Batch& batch);
  // Whether the `count` batches from the `first` fit whole, to be loaded together.
  bool groupFits(std::size_t first, std::size_t count) const;
  // Batches that fit whole, their texts stored by the team, each thread its own set, while
  // this thread counts the records and notes the marks.
  void loadTogether(std::size_t first, std::size_t count);
  // Counts batch `k` of the group and notes which records fall to each set.
  void route(std::size_t k);
  // Whether the group's `k`-th batch is routed, waiting for it; false when routing failed.
  bool awaitRoute(std::size_t k) const;
  void storeAll(unsigned part);
  void help(unsigned part);
  void stopTeam();
  void giveUp();
  void dropLoader();
  // On the thread, once every record written is loaded.
  void sortAhead();
  void awaitSort();

  PreloadLimits limits_;
  unsigned sortParts_;
  std::unique_ptr<char[]> block_;
  std::array<Batch, kBatches> batches_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t filled_ = 0;  // batches handed over
  std::size_t taken_ = 0;   // batches the thread is done with
  bool fed_ = false;        // no more batches come
  bool stopped_ = false;    // the thread takes no more
  bool cancelled_ = false;
  bool whole_ = true;  // every record handed over was taken into a batch

  // The thread's own until it has been joined.
  std::optional<ReferenceLoader> loader_;
  RecordDigest digest_;
  long records_ = 0;
  long shown_ = 0;
  std::vector<Mark> checkpoints_;
  Mark last_;

  std::thread thread_;
  // The team storing the batches' texts beside the loading thread: a thread for each set; a
  // set without one is stored by the loading thread. Up to kGroup batches at a time, so that
  // the team is woken less often.
  static constexpr std::size_t kGroup = 16;
  std::vector<std::thread> team_;
  std::vector<bool> helped_;  // of each set
  std::mutex teamMutex_;
  std::condition_variable teamChanged_;
  std::size_t teamFirst_ = 0;  // the batches handed to the team
  std::size_t teamCount_ = 0;
  std::uint64_t round_ = 0;  // batches handed to the team
  unsigned teamDone_ = 0;    // threads done with the last of them
  bool teamStop_ = false;
  std::exception_ptr teamFailure_;
  // Each set's records of each batch of a group, worked out by the loading thread as it
  // counts them, so that a set's thread hashes only its own: a record's place in its batch
  // above its size, set after set from `from[set]`.
  struct Route {
    std::uint32_t* records = nullptr;  // kBatchRecords
    std::array<std::uint16_t, ReferenceLoader::kMostParts + 1> from{};
  };
  std::unique_ptr<std::uint32_t[]> routeBlock_;  // only with a team
  std::array<Route, kGroup> routes_;
  static constexpr std::uint32_t kRouteFailed = ~std::uint32_t{0};
  std::atomic<std::uint32_t> routed_{0};  // batches of the group routed
  // The sort ahead: asked for with the feed's end, begun by the thread once it has loaded
  // everything, and known to the pass's thread from then on.
  bool sortWanted_ = false;
  bool sortStarted_ = false;
  bool loadDone_ = false;
  bool sorting_ = false;
  ReferenceTable sorted_;
  long lastRepeatIndex_ = 0;
  std::exception_ptr sortFailure_;
};

}  // namespace qx::report
