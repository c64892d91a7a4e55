#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "classify/item_sink.h"
#include "output/cell_action.h"
#include "text/byte_moves.h"
#include "scan/logical_line.h"
#include "scan/progress.h"

// What the scan of some lines gave its sinks, kept as bytes so that it can be given to the real
// sinks later, in the same order, on another thread. Kept small (another core reads it) and
// cheap to write: a call is a tag byte and what it needs, put down in one go.
namespace qx::scan {

class Tape {
 public:
  void clear() {
    size_ = 0;
    working_ = addCell_ = addCellEnd_ = lineCount_ = kNowhere;
  }
  std::string_view bytes() const { return {data_.get(), size_}; }
  // Gives the memory back when one huge line made it grow past `keep` bytes.
  void trim(size_t keep);

  // The calls of the `number`-th physical line follow.
  void beginLine(long number) {
    number_ = number;
    working_ = addCell_ = addCellEnd_ = lineCount_ = kNowhere;  // no item spans two lines
  }
  void cell(std::string_view text, output::CellAction action);
  void record(std::string_view upperText);
  void rule(char c) { pair(kRule, c); }
  void workingRow(WorkingLabel label) {
    working_ = size_;
    pair(kWorking, static_cast<char>(label));
  }
  void lineProgress(long count);
  // The end of a line's calls: what became of the line, and its include copy when it is
  // complete (the only case the read loop looks at the copy).
  void lineEnd(LineOutcome outcome, std::string_view includeCopy);

  enum Tag : char {
    kAddCell = 'A',      // a text: its length in a byte, and its bytes
    kAddCellLong = 'a',  // a long text: its length in a size_t, and its bytes
    kEndRow = 'E',
    kEndRowLong = 'e',
    kOtherCell = 'C',  // the action, then a long text
    kRecord = 'R',
    kRecordLong = 'r',
    kRule = 'U',            // the character
    kWorking = 'W',         // the label
    kLineCount = 'p',       // the line's own number
    kOtherCount = 'P',      // a long
    kLineEnd = 'L',         // the outcome
    kIncludeLineEnd = 'I',  // a complete line, then its include copy as a long text
    // The three calls of nearly every word, played without asking the tags between them: the
    // label, then a short kAddCell and a short kRecord, tags included.
    kWordItem = 'X',
    kCountThenWord = 'Y',   // a kLineCount, then a kWordItem, tag included
    kWorkingLineEnd = 'l',  // a kWorking, then a kLineEnd: the label and the outcome
  };
  static constexpr size_t kShortText = 255;

 private:
  // Room for n more bytes at the end.
  char* room(size_t n) {
    if (capacity_ - size_ < n) [[unlikely]]
      grow(n);
    return data_.get() + size_;
  }
  [[gnu::noinline]] void grow(size_t n);
  void pair(char tag, char value) {
    char* p = room(2);
    p[0] = tag;
    p[1] = value;
    size_ += 2;
  }
  void text(char shortTag, char longTag, std::string_view text) {
    const size_t n = text.size();
    if (n > kShortText) [[unlikely]]
      return longText(longTag, text);
    char* p = room(2 + n);
    p[0] = shortTag;
    p[1] = static_cast<char>(n);
    qx::text::copyBytes(p + 2, text.data(), n);
    size_ += 2 + n;
  }
  void longText(char tag, std::string_view text);
  void otherCell(std::string_view text, output::CellAction action);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
  // Where the last kWorking and the last short kAddCell begin, and where that cell ends.
  static constexpr size_t kNowhere = ~size_t{0};
  size_t working_ = kNowhere, addCell_ = kNowhere, addCellEnd_ = kNowhere;
  size_t lineCount_ = kNowhere;  // where the last kLineCount is
  long number_ = 0;
};

inline void Tape::record(std::string_view upperText) {
  // A short record right after a short cell right after a label: the three make one item.
  if (addCellEnd_ == size_ && working_ != kNowhere && addCell_ == working_ + 2 &&
      upperText.size() <= kShortText) {
    data_[working_] = kWordItem;
    if (lineCount_ != kNowhere && lineCount_ + 1 == working_) data_[lineCount_] = kCountThenWord;
  }
  text(kRecord, kRecordLong, upperText);
}

inline void Tape::cell(std::string_view text, output::CellAction action) {
  if (action == output::kAddCell) [[likely]] {
    if (text.size() <= kShortText) [[likely]] {
      addCell_ = size_;
      Tape::text(kAddCell, kAddCellLong, text);
      addCellEnd_ = size_;
      return;
    }
    return Tape::text(kAddCell, kAddCellLong, text);
  }
  if (action == output::kEndRow) return Tape::text(kEndRow, kEndRowLong, text);
  otherCell(text, action);
}

// The sinks of a scan that writes to a tape. The rules go on the tape whole: their width is
// asked of the real sink when they are played.
class TapeSink final : public classify::ItemSink {
 public:
  void cellOutput(std::string_view text, output::CellAction action) override {
    tape->cell(text, action);
  }
  void appendRecord(std::string_view upperText) override { tape->record(upperText); }
  void wordItem(std::string_view cell, std::string_view upperRecord) override {
    tape->cell(cell, output::kAddCell);
    tape->record(upperRecord);
  }
  int layoutWidth() override { return 0; }  // never asked: ruleCell is taped
  void ruleCell(char c) override { tape->rule(c); }

  Tape* tape = nullptr;
};

class TapeProgress final : public Progress {
 public:
  void workingRow(WorkingLabel label) override { tape->workingRow(label); }
  void lineProgress(long count) override { tape->lineProgress(count); }

  Tape* tape = nullptr;
};

// Where a line's calls ended on the tape.
struct TapedLineEnd {
  bool reached = false;  // false: the tape ended first (the scan of the line failed)
  LineOutcome outcome = LineOutcome::dropped;
  std::string_view includeCopy;  // into the tape
};

namespace tape_detail {

template <class T>
T take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

inline std::string_view takeShort(const char*& at) {
  const auto n = static_cast<unsigned char>(*at++);
  const std::string_view text(at, n);
  at += n;
  return text;
}

inline std::string_view takeLong(const char*& at) {
  const auto n = take<size_t>(at);
  const std::string_view text(at, n);
  at += n;
  return text;
}

}  // namespace tape_detail

// Gives the calls of the `number`-th physical line, from `at` on, to the sinks, and moves `at`
// past its end. Given sinks of final classes, the calls are made directly and may be inlined:
// the tape of a run holds a few calls for every word.
template <class Items, class Prog>
TapedLineEnd playLineTo(const char*& at, const char* end, long number, Items& items,
                        Prog& progress) {
  using tape_detail::take;
  using tape_detail::takeLong;
  using tape_detail::takeShort;
  while (at < end) {
    switch (*at++) {
      case Tape::kCountThenWord:
        progress.lineProgress(number);
        ++at;  // the word item's own tag
        [[fallthrough]];
      case Tape::kWordItem: {
        const auto label = static_cast<WorkingLabel>(*at);
        at += 2;
        const std::string_view cell = takeShort(at);
        ++at;
        const std::string_view record = takeShort(at);
        progress.workingRow(label);
        items.wordItem(cell, record);
        break;
      }
      case Tape::kAddCell:
        items.cellOutput(takeShort(at), output::kAddCell);
        break;
      case Tape::kAddCellLong:
        items.cellOutput(takeLong(at), output::kAddCell);
        break;
      case Tape::kEndRow:
        items.cellOutput(takeShort(at), output::kEndRow);
        break;
      case Tape::kEndRowLong:
        items.cellOutput(takeLong(at), output::kEndRow);
        break;
      case Tape::kOtherCell: {
        const auto action = take<output::CellAction>(at);
        items.cellOutput(takeLong(at), action);
        break;
      }
      case Tape::kRecord:
        items.appendRecord(takeShort(at));
        break;
      case Tape::kRecordLong:
        items.appendRecord(takeLong(at));
        break;
      case Tape::kRule:
        items.ruleCell(*at++);
        break;
      case Tape::kWorking:
        progress.workingRow(static_cast<WorkingLabel>(*at++));
        break;
      case Tape::kLineCount:
        progress.lineProgress(number);
        break;
      case Tape::kOtherCount:
        progress.lineProgress(take<long>(at));
        break;
      case Tape::kWorkingLineEnd: {
        progress.workingRow(static_cast<WorkingLabel>(at[0]));
        const auto outcome = static_cast<LineOutcome>(at[1]);
        at += 2;
        return {true, outcome, {}};
      }
      case Tape::kLineEnd:
        return {true, static_cast<LineOutcome>(*at++), {}};
      default:  // Tape::kIncludeLineEnd
        return {true, LineOutcome::complete, takeLong(at)};
    }
  }
  return {};
}

// playLineTo through the sinks' interfaces.
TapedLineEnd playLine(const char*& at, const char* end, long number, classify::ItemSink& items,
                      Progress& progress);

}  // namespace qx::scan
