/*
 * Moves records from the thread that writes them to a loading thread, through a ring of 48
 * batches, into a ReferenceLoader. The writer fills a batch and handOver passes it on; run takes
 * waiting batches one at a time through load, or up to 16 together through loadTogether, where
 * helper threads store the sets' texts. filled_ and taken_ count batches without wrapping and
 * change under mutex_; the helpers' rounds go by teamMutex_ and the atomic routed_. finish comes
 * before results are asked for: it ends the feed, waits for the loading and learns whether a sort
 * follows.
 */
#include "report/reference_preload.h"

#include <algorithm>
#include <new>
#include <utility>
#include <system_error>

#include "platform/signal_free_thread.h"

namespace qx::report {

std::unique_ptr<ReferencePreload> ReferencePreload::start(const platform::ThreadBudget& threads,
                                                          PreloadLimits limits) {
  if (!threads.preload()) return nullptr;
  std::unique_ptr<ReferencePreload> preload;
  try {
    preload = std::make_unique<ReferencePreload>(limits, threads.sortParts());
    // Each set is stored by a thread of its own where the budget has one, started before the
    // loading thread that hands them the batches.
    ReferencePreload* p = preload.get();
    const std::size_t team = std::min<std::size_t>(p->helped_.size(), threads.preloadTeam());
    try {
      for (unsigned part = 0; part < team; ++part) {
        p->team_.push_back(platform::startSignalFreeThread([p, part] { p->help(part); }));
        // Set only once the thread runs: a set whose start failed stays false, and loadTogether
        // stores it itself.
        p->helped_[part] = true;
      }
    } catch (const std::system_error&) {
    }
    // With no team at all the records go the plain way, one batch at a time.
    if (p->team_.empty()) p->helped_.clear();
    try {
      preload->thread_ = platform::startSignalFreeThread([p] { p->run(); });
    } catch (const std::system_error&) {
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Without a loading thread the preload is dropped, and its destructor stops the helpers already
  // started.
  if (!preload->thread_.joinable()) return nullptr;
  return preload;
}

ReferencePreload::ReferencePreload(PreloadLimits limits, unsigned sortParts)
    : limits_(limits), sortParts_(sortParts), block_(new char[kBatches * kSlice]) {
  for (std::size_t i = 0; i < kBatches; ++i) {
    batches_[i].bytes = block_.get() + i * kSlice;
    // The extra byte puts the sizes at offset 65536 of the slice, an even place as 16-bit numbers
    // need. A slice is 65536 + 16384 = 81920 bytes.
    batches_[i].sizes = reinterpret_cast<std::uint16_t*>(batches_[i].bytes + kBatchBytes + 1);
  }
  loader_.emplace(sortParts);
  // Sets are stored beside the loading thread only when there are several.
  helped_.assign(loader_->parts() > 1 ? loader_->parts() : 0, false);
  if (!helped_.empty()) {
    routeBlock_.reset(new std::uint32_t[kGroup * kBatchRecords]);
    for (std::size_t k = 0; k < kGroup; ++k)
      routes_[k].records = routeBlock_.get() + k * kBatchRecords;
  }
  fill(batches_[0]);
}

ReferencePreload::~ReferencePreload() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Comes after the join, because loadTogether waits for the helpers to finish a round. A
  // cancelled run leaves them to be stopped here; after a full run team_ is already empty and this
  // does nothing.
  stopTeam();
}

void ReferencePreload::stopTeam() {
  {
    std::lock_guard lock(teamMutex_);
    teamStop_ = true;
  }
  teamChanged_.notify_all();
  for (std::thread& t : team_) t.join();
  team_.clear();
}

void ReferencePreload::help(unsigned part) {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(teamMutex_);
      // Comparing round numbers lets a helper store once per round, however often it is woken.
      // round_ starts at 0 like seen, so the first group is round 1.
      teamChanged_.wait(lock, [&] { return teamStop_ || round_ != seen; });
      if (teamStop_) return;
      seen = round_;
    }
    std::exception_ptr failure;
    try {
      storeAll(part);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(teamMutex_);
      if (failure) teamFailure_ = failure;
      // Counted after a failure too, or loadTogether would wait for this helper forever.
      ++teamDone_;
    }
    teamChanged_.notify_all();
  }
}

// routed_ is a count, so batch 2 is ready once it reaches 3. kRouteFailed is the greatest 32-bit
// number and so ends the wait for any k. The acquire load pairs with the release store in route,
// which makes the batch's records and bounds visible here.
bool ReferencePreload::awaitRoute(std::size_t k) const {
  std::uint32_t routed = routed_.load(std::memory_order_acquire);
  while (routed <= k) {
    routed_.wait(routed, std::memory_order_acquire);
    routed = routed_.load(std::memory_order_acquire);
  }
  return routed != kRouteFailed;
}

void ReferencePreload::storeAll(unsigned part) {
  ReferenceLoader& loader = *loader_;
  for (std::size_t k = 0; k < teamCount_; ++k) {
    if (!awaitRoute(k)) return;
    const char* bytes = batches_[(teamFirst_ + k) % kBatches].bytes;
    const std::uint32_t* records = routes_[k].records;
    const std::size_t end = routes_[k].from[part + 1];
    // An entry of 0x000A0007 is the 7 bytes from offset 10 of the batch.
    for (std::size_t i = routes_[k].from[part]; i < end; ++i)
      loader.holdIn(part, {bytes + (records[i] >> 16), records[i] & 0xffff});
  }
  loader.addHeldIn(part);
}

// A counting sort by set: the first pass counts the records of each set, the sums give where each
// set begins, and the second pass places the records. With two sets of 3 and 2 records, from is 0,
// 3, 5.
void ReferencePreload::route(std::size_t k) {
  const Batch& batch = batches_[(teamFirst_ + k) % kBatches];
  ReferenceLoader& loader = *loader_;
  const unsigned parts = loader.parts();
  std::array<unsigned char, kBatchRecords> partOf;
  std::array<std::uint16_t, ReferenceLoader::kMostParts + 1> counts{};
  const char* at = batch.bytes;
  for (std::size_t i = 0; i < batch.count; ++i) {
    const std::string_view record(at, batch.sizes[i]);
    at += record.size();
    unsigned part = 0;
    shown_ = loader.count(record, digest_, part);
    partOf[i] = static_cast<unsigned char>(part);
    ++counts[part];
    if (++records_ % kProgressEvery == 0)
      checkpoints_.push_back({digest_.value(), shown_, loader.loadedCount()});
  }
  // An empty record falls to no set: it is counted last and never stored.
  Route& route = routes_[k];
  route.from[0] = 0;
  for (unsigned p = 0; p < parts; ++p)
    route.from[p + 1] = static_cast<std::uint16_t>(route.from[p] + counts[p]);
  std::array<std::uint16_t, ReferenceLoader::kMostParts + 1> next = route.from;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < batch.count; ++i) {
    const std::uint32_t size = batch.sizes[i];
    // The offset fits the upper 16 bits, as a batch holds at most 65535 bytes.
    if (partOf[i] < parts) route.records[next[partOf[i]]++] = (offset << 16) | size;
    offset += size;
  }
  routed_.store(static_cast<std::uint32_t>(k + 1), std::memory_order_release);
  routed_.notify_all();
}

void ReferencePreload::loadTogether(std::size_t first, std::size_t count) {
  // Records held by the batch before are counted before these.
  if (loader_->held() != 0) shown_ = loader_->addHeld();
  {
    std::lock_guard lock(teamMutex_);
    teamFirst_ = first;
    teamCount_ = count;
    teamDone_ = 0;
    // Set back before round_ rises, so that no helper takes the last group's count for this one's.
    // Relaxed is enough: the mutex orders it.
    routed_.store(0, std::memory_order_relaxed);
    ++round_;
  }
  teamChanged_.notify_all();
  std::exception_ptr failure;
  try {
    // Helpers begin on a batch as soon as it is routed, while the later ones are still being
    // counted.
    for (std::size_t k = 0; k < count; ++k) route(k);
  } catch (...) {
    failure = std::current_exception();
    // The team waits for no more batches.
    routed_.store(kRouteFailed, std::memory_order_release);
    routed_.notify_all();
  }
  try {
    if (!failure)
      for (unsigned part = 0; part < helped_.size(); ++part)
        if (!helped_[part]) storeAll(part);
  } catch (...) {
    failure = std::current_exception();
  }
  // The team is done with the batches before they are given back, whatever happened here.
  std::unique_lock lock(teamMutex_);
  // Once run raises taken_, the writer may fill these batches again, so no helper may still be
  // reading them.
  teamChanged_.wait(lock, [&] { return teamDone_ == team_.size(); });
  if (!failure) failure = std::exchange(teamFailure_, nullptr);
  if (failure) std::rethrow_exception(failure);
}

void ReferencePreload::fill(Batch& batch) {
  at_ = batch.bytes;
  end_ = at_ + kBatchBytes;
  sizeAt_ = batch.sizes;
  sizesEnd_ = sizeAt_ + kBatchRecords;
}

// With null pointers the room left is 0, so add falls through to addSlowly, which drops the
// record.
void ReferencePreload::stopFeeding() {
  at_ = end_ = nullptr;
  sizeAt_ = sizesEnd_ = nullptr;
}

void ReferencePreload::addSlowly(std::string_view record) {
  if (at_ == nullptr) return;
  // add wants 16 free bytes even for a shorter record; here the exact room decides, so a batch's
  // last bytes are used too.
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
  // Calls itself once at most: a fresh batch has room for any record that gets this far.
  if (handOver(false)) addSlowly(record);
}

bool ReferencePreload::handOver(bool last) {
  Batch& batch = batches_[filled_ % kBatches];
  batch.count = static_cast<std::size_t>(sizeAt_ - batch.sizes);
  std::unique_lock lock(mutex_);
  if (batch.count != 0) ++filled_;
  if (last || filled_ - taken_ >= kWakeAt) changed_.notify_all();
  // A batch counts as waiting until it is loaded, so fewer than 48 waiting means the next one is
  // free. With filled_ 50 and taken_ 3, batches 3 to 49 are in use and slot 50 % 48 = 2 is not.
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
    // Read by run once its loop ends. If a long record ended the feed earlier, run may read it
    // before this line, but it is false either way.
    sortWanted_ = whole_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return loadDone_; });
    // Set under the same lock as loadDone_, so the answer is final by now.
    sorting_ = sortStarted_;
  }
  // The thread is done with the batches; when it sorts, the loader is its own until joined.
  if (!sorting_ && thread_.joinable()) thread_.join();
  block_.reset();
  routeBlock_.reset();
}

void ReferencePreload::sortAhead() {
  try {
    sorted_ = loader_->takeSorted(sortParts_);
    lastRepeatIndex_ = loader_->lastRepeatIndex();
  } catch (...) {
    // Kept for takeSorted to throw on the caller's thread; an exception leaving a thread's
    // function would end the program.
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
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<Mark>().swap(checkpoints_);
}

void ReferencePreload::run() {
  try {
    for (;;) {
      std::size_t first = 0, waiting = 0;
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
        first = taken_;
        // With 20 batches waiting, 16 may go together; the other 4 are looked at in the next turn.
        waiting = std::min(filled_ - taken_, kGroup);
      }
      bool more = true;
      std::size_t done = 1;
      if (waiting >= limits_.teamFrom && groupFits(first, waiting)) {
        loadTogether(first, waiting);
        done = waiting;
      } else {
        more = load(batches_[first % kBatches]);
      }
      {
        std::lock_guard lock(mutex_);
        taken_ += done;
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
    // stopped_ here means the bound was reached or the loader given up, so the table would lack
    // records.
    sort = sortWanted_ && !stopped_ && loader_ && !cancelled_;
    sortStarted_ = sort;
    loadDone_ = true;
  }
  changed_.notify_all();
  stopTeam();
  if (sort) sortAhead();
}

// Reckons with full batches, so it may refuse a group that would fit. It must not err the other
// way, since loadTogether cannot stop partway; load can, record by record.
bool ReferencePreload::groupFits(std::size_t first, std::size_t count) const {
  if (helped_.empty()) return false;
  std::size_t records = 0;
  for (std::size_t i = first; i < first + count; ++i) records += batches_[i % kBatches].count;
  return loader_->fitsWithin(limits_.maxSlots, limits_.maxTextBytes, records,
                             count * kBatchBytes);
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
      // Records already held are counted in records_, so they are stored before stopping.
      if (loader.held() != 0) shown_ = loader.addHeld();
      return false;
    }
    loader.hold(record, digest_);
    if (++records_ % kProgressEvery == 0) {
      // The digest already covers the held records, so they are added first for the mark's counts
      // to cover the same ones.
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
  // Zero records tells the caller that nothing was loaded.
  records_ = 0;
  digest_ = {};
  last_ = {};
  {
    std::lock_guard lock(mutex_);
    // Frees a writer waiting in handOver for room, and ends its feed.
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace qx::report
