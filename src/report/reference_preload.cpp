#include "report/reference_preload.h"

#include <new>
#include <system_error>

#include "platform/signal_free_thread.h"

namespace qx::report {

std::unique_ptr<ReferencePreload> ReferencePreload::start(const platform::ThreadBudget& threads,
                                                          PreloadLimits limits) {
  if (!threads.preload()) return nullptr;
  std::unique_ptr<ReferencePreload> preload;
  try {
    preload = std::make_unique<ReferencePreload>(limits, threads.sortParts());
    try {
      preload->thread_ = platform::startSignalFreeThread([p = preload.get()] { p->run(); });
    } catch (const std::system_error&) {
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!preload->thread_.joinable()) return nullptr;
  return preload;
}

ReferencePreload::ReferencePreload(PreloadLimits limits, unsigned sortParts)
    : limits_(limits), sortParts_(sortParts), block_(new char[kBatches * kSlice]) {
  for (std::size_t i = 0; i < kBatches; ++i) {
    batches_[i].bytes = block_.get() + i * kSlice;
    batches_[i].sizes = reinterpret_cast<std::uint16_t*>(batches_[i].bytes + kBatchBytes + 1);
  }
  loader_.emplace();
  fill(batches_[0]);
}

ReferencePreload::~ReferencePreload() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReferencePreload::fill(Batch& batch) {
  at_ = batch.bytes;
  end_ = at_ + kBatchBytes;
  sizeAt_ = batch.sizes;
  sizesEnd_ = sizeAt_ + kBatchRecords;
}

void ReferencePreload::stopFeeding() {
  at_ = end_ = nullptr;
  sizeAt_ = sizesEnd_ = nullptr;
}

void ReferencePreload::addSlowly(std::string_view record) {
  if (at_ == nullptr) return;
  if (record.size() <= static_cast<std::size_t>(end_ - at_) && sizeAt_ != sizesEnd_) {
    std::memcpy(at_, record.data(), record.size());
    at_ += record.size();
    *sizeAt_++ = static_cast<std::uint16_t>(record.size());
    return;
  }
  // A record longer than a batch ends the feed: it and those after it load after the pass.
  if (record.size() > kBatchBytes) {
    whole_ = false;
    handOver(true);
    {
      std::lock_guard lock(mutex_);
      fed_ = true;
    }
    changed_.notify_all();
    return stopFeeding();
  }
  if (handOver(false)) addSlowly(record);
}

bool ReferencePreload::handOver(bool last) {
  Batch& batch = batches_[filled_ % kBatches];
  batch.count = static_cast<std::size_t>(sizeAt_ - batch.sizes);
  std::unique_lock lock(mutex_);
  if (batch.count != 0) ++filled_;
  if (last || filled_ - taken_ >= kWakeAt) changed_.notify_all();
  if (!last) changed_.wait(lock, [&] { return filled_ - taken_ < kBatches || stopped_; });
  if (last || stopped_) {
    stopFeeding();
    return false;
  }
  fill(batches_[filled_ % kBatches]);
  return true;
}

void ReferencePreload::finish() {
  if (at_ != nullptr) handOver(true);
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    fed_ = true;
    sortWanted_ = whole_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return loadDone_; });
    sorting_ = sortStarted_;
  }
  // The thread is done with the batches; when it sorts, the loader is its own until joined.
  if (!sorting_ && thread_.joinable()) thread_.join();
  block_.reset();
}

void ReferencePreload::sortAhead() {
  try {
    sorted_ = loader_->takeSorted(sortParts_);
    lastRepeatIndex_ = loader_->lastRepeatIndex();
  } catch (...) {
    sortFailure_ = std::current_exception();
  }
}

void ReferencePreload::awaitSort() {
  if (sorting_ && thread_.joinable()) thread_.join();
}

ReferenceTable ReferencePreload::takeSorted(long& lastRepeatIndex) {
  awaitSort();
  if (sortFailure_) std::rethrow_exception(sortFailure_);
  lastRepeatIndex = lastRepeatIndex_;
  return std::move(sorted_);
}

void ReferencePreload::release() {
  awaitSort();
  sorting_ = false;
  sorted_ = {};
  sortFailure_ = nullptr;
  dropLoader();
}

void ReferencePreload::dropLoader() {
  loader_.reset();
  std::vector<Mark>().swap(checkpoints_);
}

void ReferencePreload::run() {
  try {
    for (;;) {
      const Batch* batch = nullptr;
      {
        std::unique_lock lock(mutex_);
        if (taken_ == filled_)
          changed_.wait(lock, [&] { return cancelled_ || fed_ || filled_ - taken_ >= kWakeAt; });
        if (cancelled_) {
          loadDone_ = true;
          changed_.notify_all();
          return;
        }
        if (taken_ == filled_) break;  // fed, and every batch loaded
        batch = &batches_[taken_ % kBatches];
      }
      const bool more = load(*batch);
      {
        std::lock_guard lock(mutex_);
        ++taken_;
        stopped_ = !more;
      }
      changed_.notify_all();
      if (!more) break;
    }
    if (loader_->held() != 0) shown_ = loader_->addHeld();
    last_ = {digest_.value(), shown_, loader_->loadedCount()};
  } catch (...) {
    // Out of memory beside the pass: what was loaded is given up and loaded after the pass,
    // where memory decides again.
    giveUp();
  }
  // Every record written loaded: the table is sorted here at once, while the file is read
  // back and checked.
  bool sort = false;
  {
    std::lock_guard lock(mutex_);
    sort = sortWanted_ && !stopped_ && loader_ && !cancelled_;
    sortStarted_ = sort;
    loadDone_ = true;
  }
  changed_.notify_all();
  if (sort) sortAhead();
}

bool ReferencePreload::load(const Batch& batch) {
  ReferenceLoader& loader = *loader_;
  const char* at = batch.bytes;
  // Nearly every batch fits as a whole; only the one that reaches the bound is looked at
  // record by record.
  const bool fits =
      loader.fitsWithin(limits_.maxSlots, limits_.maxTextBytes, batch.count, kBatchBytes);
  for (std::size_t i = 0; i < batch.count; ++i) {
    const std::string_view record(at, batch.sizes[i]);
    at += record.size();
    if (!fits && !loader.fitsWithin(limits_.maxSlots, limits_.maxTextBytes, 1, record.size())) {
      if (loader.held() != 0) shown_ = loader.addHeld();
      return false;
    }
    loader.hold(record, digest_);
    if (++records_ % kProgressEvery == 0) {
      shown_ = loader.addHeld();
      checkpoints_.push_back({digest_.value(), shown_, loader.loadedCount()});
    } else if (loader.held() == ReferenceLoader::kAhead) {
      shown_ = loader.addHeld();
    }
  }
  return true;
}

void ReferencePreload::giveUp() {
  dropLoader();
  records_ = 0;
  digest_ = {};
  last_ = {};
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace qx::report
