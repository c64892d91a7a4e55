/*
 * Writes the tape's rarer items and looks after its buffer; the header's inline calls write the
 * common ones. A writer asks room for its whole item, fills it, then raises size_, so bytes() ends
 * after the last finished item. Offsets kept from recent items let a later call retag them in
 * place.
 */
#include "scan/scan_tape.h"

#include <algorithm>

namespace qx::scan {

// Drops the contents with the memory, so the tape must have been played first.
void Tape::trim(size_t keep) {
  if (capacity_ > keep) {
    data_.reset();
    size_ = capacity_ = 0;
    working_ = addCell_ = addCellEnd_ = lineCount_ = kNowhere;
  }
}

void Tape::grow(size_t n) {
  // Doubling keeps appends cheap; size_ + n wins for a huge text: 4096 bytes held, 4000 used and
  // 70009 wanted give 74009.
  const size_t capacity = std::max({capacity_ * 2, size_ + n, size_t{4096}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void Tape::longText(char tag, std::string_view text) {
  const size_t n = text.size();
  char* p = room(1 + sizeof n + n);
  p[0] = tag;
  std::memcpy(p + 1, &n, sizeof n);
  std::memcpy(p + 1 + sizeof n, text.data(), n);
  size_ += 1 + sizeof n + n;
}

void Tape::otherCell(std::string_view text, output::CellAction action) {
  const size_t n = text.size();
  char* p = room(1 + sizeof action + sizeof n + n);
  p[0] = kOtherCell;
  std::memcpy(p + 1, &action, sizeof action);
  std::memcpy(p + 1 + sizeof action, &n, sizeof n);
  std::memcpy(p + 1 + sizeof action + sizeof n, text.data(), n);
  size_ += 1 + sizeof action + sizeof n + n;
}

void Tape::lineProgress(long count) {
  if (count == number_) {
    // Noted because record() may still retag this byte when a word item follows at once.
    lineCount_ = size_;
    *room(1) = kLineCount;
    ++size_;
    return;
  }
  char* p = room(1 + sizeof count);
  p[0] = kOtherCount;
  std::memcpy(p + 1, &count, sizeof count);
  size_ += 1 + sizeof count;
}

void Tape::lineEnd(LineOutcome outcome, std::string_view includeCopy) {
  if (outcome == LineOutcome::complete && !includeCopy.empty())
    return longText(kIncludeLineEnd, includeCopy);
  // A label takes two bytes, so one at 10 with size_ 12 is the last item: its tag changes, and
  // only the outcome is added, at 12.
  if (working_ != kNowhere && working_ + 2 == size_) {  // the line's calls end with a label
    data_[working_] = kWorkingLineEnd;
    *room(1) = static_cast<char>(outcome);
    ++size_;
    return;
  }
  pair(kLineEnd, static_cast<char>(outcome));
}

TapedLineEnd playLine(const char*& at, const char* end, long number, classify::ItemSink& items,
                      Progress& progress) {
  return playLineTo(at, end, number, items, progress);
}

}  // namespace qx::scan
