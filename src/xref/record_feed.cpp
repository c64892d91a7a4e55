/*
 * Spreads the records of a pass over several threads, each filling an Analysis of its own, and
 * joins the results into one. The caller's thread gathers text and entries in a batch, and send()
 * queues that batch for every shard; consume() takes them in order and ingest() keeps the records
 * that hash or fall to its shard. After finish() the queues run dry and shard 0 absorbs the
 * others, then waits for settle() before it settles the records; take() joins the threads and
 * hands over shard 0's Analysis. One mutex and one condition variable guard the queues and flags.
 */
#include "xref/record_feed.h"

#include <algorithm>

#include "platform/signal_free_thread.h"

namespace qx::xref {

RecordFeed::RecordFeed(unsigned threads)
    : batch_(std::make_unique<Batch>()), shards_(std::max(threads, 1u)) {
  for (Shard& s : shards_) s.analysis = std::make_unique<Analysis>(std::vector<SourceFile>());
  try {
    for (unsigned i = 0; i < shards_.size(); ++i)
      shards_[i].thread = platform::startSignalFreeThread([this, i] { consume(i); });
  } catch (...) {
    // The destructor does not run when a constructor throws, so the threads already started are
    // joined here, while the members they use still exist.
    stop();
    throw;
  }
}

RecordFeed::~RecordFeed() { stop(); }

void RecordFeed::stop() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
  for (Shard& s : shards_)
    if (s.thread.joinable()) s.thread.join();
}

void RecordFeed::fileOpened(std::string_view dosName) {
  batch_->text.append(dosName);
  const auto end = static_cast<std::uint32_t>(batch_->text.size());
  batch_->entries.push_back({end, end, {}, true});
}

void RecordFeed::send() {
  Shared full(std::move(batch_));
  batch_ = std::make_unique<Batch>();
  batch_->text.reserve(full->text.size());
  batch_->entries.reserve(full->entries.size());
  {
    std::unique_lock lock(mutex_);
    // The fullest queue holds the caller back, which bounds the batches in memory; a failure also
    // ends the wait, as its queues may never drain.
    changed_.wait(lock, [&] {
      return failure_ || std::all_of(shards_.begin(), shards_.end(), [](const Shard& s) {
               return s.waiting.size() < kMostWaiting;
             });
    });
    // After a failure nothing more is taken in: take() reports it.
    if (!failure_)
      for (Shard& s : shards_) s.waiting.push_back(full);
  }
  changed_.notify_all();
}

void RecordFeed::consume(unsigned shard) {
  Shard& self = shards_[shard];
  try {
    for (;;) {
      Shared batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || finishing_ || !self.waiting.empty(); });
        if (abandoned_ || failure_) return;
        // Without abandonment an empty queue here means finishing_ is set, so batches still queued
        // at finish() are ingested first.
        if (self.waiting.empty()) break;
        batch = std::move(self.waiting.front());
        self.waiting.pop_front();
      }
      changed_.notify_all();
      ingest(shard, *batch);
    }
    if (shard == 0) {
      // The first thread puts the shares together, then enters the definitions, while the
      // caller of take() reads the sources again.
      for (unsigned other = 1; other < shards_.size(); ++other) {
        {
          std::unique_lock lock(mutex_);
          // `done` is set under the mutex after a shard's last change to its Analysis, so
          // absorbing it needs no lock.
          changed_.wait(lock, [&] { return abandoned_ || failure_ || shards_[other].done; });
          if (abandoned_ || failure_) return;
        }
        self.analysis->absorbVariables(*shards_[other].analysis);
        shards_[other].analysis = nullptr;
      }
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || settling_; });
        if (abandoned_) return;
      }
      self.analysis->settleRecords();
    }
    {
      std::lock_guard lock(mutex_);
      self.done = true;
    }
    changed_.notify_all();
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      for (Shard& s : shards_) s.waiting.clear();
    }
    changed_.notify_all();
  }
}

void RecordFeed::ingest(unsigned shard, const Batch& batch) {
  Analysis& analysis = *shards_[shard].analysis;
  const auto count = static_cast<unsigned>(shards_.size());
  const std::string_view text = batch.text;
  std::uint32_t from = 0;
  for (const Entry& e : batch.entries) {
    const std::string_view upper = text.substr(from, e.upperEnd - from);
    if (e.fileOpened) {
      // Every shard enters every file, so file indexes agree between shards.
      analysis.describe(static_cast<std::uint32_t>(analysis.fileCount()),
                        {std::string(upper), {}, -1, 0});
    } else if (Analysis::shardOf(upper, count) == shard) {
      analysis.record(upper, text.substr(e.upperEnd, e.writtenEnd - e.upperEnd), e.at);
    }
    // With "MAIN.BAS" ending at 8 and "COUNT%Count%" after it, the record's ends are 14 and 20:
    // upper is bytes 8 to 13, written 14 to 19.
    from = e.writtenEnd;
  }
}

void RecordFeed::finish() {
  if (finishing_) return;
  send();
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
}

void RecordFeed::settle() {
  finish();
  {
    std::lock_guard lock(mutex_);
    settling_ = true;
  }
  changed_.notify_all();
}

std::unique_ptr<Analysis> RecordFeed::take() {
  settle();
  for (Shard& s : shards_) s.thread.join();
  // With all threads joined, failure_ can be read without the lock.
  if (failure_) std::rethrow_exception(failure_);
  return std::move(shards_[0].analysis);
}

}  // namespace qx::xref
