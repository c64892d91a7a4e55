#include "scan/scan_tape.h"

#include <cstring>

#include "output/cell_output.h"

namespace qx::scan {

namespace {

// A tag byte, then for the texts their length (a size_t) and bytes.
constexpr char kAddCell = 'A';
constexpr char kEndRow = 'E';
constexpr char kOtherCell = 'C';  // the action (a double) before the text
constexpr char kRecord = 'R';
constexpr char kRule = 'U';
constexpr char kWorking = 'W';
constexpr char kLineCount = 'P';
constexpr char kLineEnd = 'L';  // the outcome, then the include copy as a text

template <class T>
T take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

std::string_view takeText(const char*& at) {
  const auto n = take<size_t>(at);
  const std::string_view text(at, n);
  at += n;
  return text;
}

}  // namespace

void Tape::trim(size_t keep) {
  if (bytes_.capacity() > keep) std::string().swap(bytes_);
}

void Tape::tagged(char tag, std::string_view text) {
  char head[1 + sizeof(size_t)];
  head[0] = tag;
  const size_t n = text.size();
  std::memcpy(head + 1, &n, sizeof n);
  bytes_.append(head, sizeof head);
  bytes_.append(text);
}

void Tape::cell(std::string_view text, double action) {
  if (action == output::kAddCell) return tagged(kAddCell, text);
  if (action == output::kEndRow) return tagged(kEndRow, text);
  char head[1 + sizeof action];
  head[0] = kOtherCell;
  std::memcpy(head + 1, &action, sizeof action);
  bytes_.append(head, sizeof head);
  tagged(kOtherCell, text);
}

void Tape::record(std::string_view upperText) {
  tagged(kRecord, upperText);
}

void Tape::rule(char c) {
  const char bytes[2] = {kRule, c};
  bytes_.append(bytes, 2);
}

void Tape::workingRow(WorkingLabel label) {
  const char bytes[2] = {kWorking, static_cast<char>(label)};
  bytes_.append(bytes, 2);
}

void Tape::lineProgress(long count) {
  char bytes[1 + sizeof count];
  bytes[0] = kLineCount;
  std::memcpy(bytes + 1, &count, sizeof count);
  bytes_.append(bytes, sizeof bytes);
}

void Tape::lineEnd(LineOutcome outcome, std::string_view includeCopy) {
  const char bytes[2] = {kLineEnd, static_cast<char>(outcome)};
  bytes_.append(bytes, 2);
  tagged(kLineEnd, outcome == LineOutcome::complete ? includeCopy : std::string_view{});
}

TapedLineEnd playLine(const char*& at, const char* end, classify::ItemSink& items,
                      Progress& progress) {
  while (at < end) {
    const char tag = *at++;
    switch (tag) {
      case kAddCell:
        items.cellOutput(takeText(at), output::kAddCell);
        break;
      case kEndRow:
        items.cellOutput(takeText(at), output::kEndRow);
        break;
      case kOtherCell: {
        const auto action = take<double>(at);
        ++at;  // the text's own tag
        items.cellOutput(takeText(at), action);
        break;
      }
      case kRecord:
        items.appendRecord(takeText(at));
        break;
      case kRule:
        items.ruleCell(*at++);
        break;
      case kWorking:
        progress.workingRow(static_cast<WorkingLabel>(*at++));
        break;
      case kLineCount:
        progress.lineProgress(take<long>(at));
        break;
      default: {  // kLineEnd
        TapedLineEnd lineEnd;
        lineEnd.reached = true;
        lineEnd.outcome = static_cast<LineOutcome>(*at++);
        ++at;  // the copy's own tag
        lineEnd.includeCopy = takeText(at);
        return lineEnd;
      }
    }
  }
  return {};
}

}  // namespace qx::scan
