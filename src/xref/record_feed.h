#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "xref/analysis.h"

// The pass's records handed to the where-used analysis as they are played, in batches, to
// threads of their own that take them in while the pass and the reports go on: the work file
// is then not read again for them. Each thread keeps an analysis of its share (the variables
// split by their names' hashes, every other record to the first), in the order given; the
// shares are put together at the end.
namespace qx::xref {

class RecordFeed {
 public:
  // Starts `threads` threads (at least one); throws std::system_error when one cannot be
  // started, the others ended.
  explicit RecordFeed(unsigned threads);
  // An unfinished feed is abandoned: what waits is dropped, the threads joined.
  ~RecordFeed();
  RecordFeed(const RecordFeed&) = delete;
  RecordFeed& operator=(const RecordFeed&) = delete;

  // The next file, in the order opened (the main source first), named as the listing does.
  void fileOpened(std::string_view dosName);
  // A record as Analysis::record takes it.
  void add(std::string_view upper, std::string_view written, Position at) {
    if (batch_->entries.size() >= kBatchRecords || batch_->text.size() >= kBatchBytes) send();
    batch_->text.append(upper);
    const auto upperEnd = static_cast<std::uint32_t>(batch_->text.size());
    batch_->text.append(written);
    batch_->entries.push_back(
        {upperEnd, static_cast<std::uint32_t>(batch_->text.size()), at, false});
  }
  // No record follows: the threads take in what waits while the caller goes on.
  void finish();
  // The definitions may be entered now (their memory comes on top of the caller's): the first
  // thread does it while the caller goes on.
  void settle();
  // The analysis of every record given, settled, once the threads have taken them all; a
  // failure of a thread (out of memory) is thrown here.
  std::unique_ptr<Analysis> take();

 private:
  static constexpr size_t kBatchRecords = 4096;
  static constexpr size_t kBatchBytes = 64 * 1024;
  // Batches waiting for a thread at most: the pass waits beyond, so memory stays bounded.
  static constexpr size_t kMostWaiting = 4;
  struct Entry {
    std::uint32_t upperEnd;    // in the batch's text, after the entry before's writtenEnd
    std::uint32_t writtenEnd;  // the name as written follows the record
    Position at;
    bool fileOpened;  // the text is a file's name, not a record
  };
  struct Batch {
    std::string text;
    std::vector<Entry> entries;
  };
  using Shared = std::shared_ptr<const Batch>;
  struct Shard {
    std::unique_ptr<Analysis> analysis;
    std::deque<Shared> waiting;
    bool done = false;
    std::thread thread;
  };
  void send();
  void consume(unsigned shard);
  void ingest(unsigned shard, const Batch& batch);
  void stop();

  std::unique_ptr<Batch> batch_;  // filled by the pass
  std::vector<Shard> shards_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finishing_ = false, settling_ = false, abandoned_ = false;
  std::exception_ptr failure_;
};

}  // namespace qx::xref
