#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qx::report {

// The writer's side of the preload: the batch being filled with the records as they are
// written, with nothing of the thread that takes the batches. Nearly every record goes in
// here by a few moves; the rest (a batch full, a long record, the feed ended) go to the
// owner's addSlowly.
class RecordFeed {
 public:
  // One record as written, in order.
  void add(std::string_view record) {
    const std::size_t n = record.size();
    if (n <= 16 && end_ - at_ >= 16 && sizeAt_ != sizesEnd_) [[likely]] {
      copyShort(record.data(), n);
      at_ += n;
      *sizeAt_++ = static_cast<std::uint16_t>(n);
      return;
    }
    addSlowly(record);
  }

 protected:
  RecordFeed() = default;
  ~RecordFeed() = default;
  RecordFeed(const RecordFeed&) = delete;
  RecordFeed& operator=(const RecordFeed&) = delete;

  virtual void addSlowly(std::string_view record) = 0;

  // The batch being filled; all null once the feed has ended.
  char* at_ = nullptr;
  char* end_ = nullptr;
  std::uint16_t* sizeAt_ = nullptr;
  std::uint16_t* sizesEnd_ = nullptr;

 private:
  // Nearly every record is this short: copied in two moves at most.
  void copyShort(const char* from, std::size_t n) {
    if (n >= 8) {
      std::memcpy(at_, from, 8);
      std::memcpy(at_ + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(at_, from, 4);
      std::memcpy(at_ + n - 4, from + n - 4, 4);
    } else if (n != 0) {
      at_[0] = from[0];
      at_[n / 2] = from[n / 2];
      at_[n - 1] = from[n - 1];
    }
  }
};

}  // namespace qx::report
