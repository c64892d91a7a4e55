#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


// What the first pass tells of where its items stand, noted as they are played on the reading
// thread: which file is being read and the pass's physical line count at each record. A pass
// without a where-used output has no collector, and its sink tests one null pointer.
//
// The records themselves are in the work file, in the same order: the collector keeps only
// each record's line, as its distance from the one before (a byte for nearly every record),
// and the names of definitions as written, so that millions of lines cost a few megabytes.
namespace qx::xref {

// A run of the pass's lines that belong to one file, from `firstPassLine` on: a line's number
// within its file is its pass line minus `offset`.
struct FileSegment {
  std::uint32_t firstPassLine = 0;
  std::uint32_t file = 0;
  std::uint32_t offset = 0;
};

class PositionCollector {
 public:
  // A source opened after `passLine` lines of the pass were read (0 for the main source).
  void fileOpened(std::string_view dosName, long passLine);
  // The source being read ended after `passLine` lines of the pass.
  void fileEnded(long passLine);
  // An item's cell of list 1, as written; the record that follows is the item's.
  void cell(std::string_view asWritten) { lastCell_.assign(asWritten); }
  // An item's record, the pass having read `passLine` lines when it was played.
  void record(std::string_view upperText, long passLine);

  // The records' lines and definitions' names again, in the order they were noted.
  class Reader {
   public:
    explicit Reader(const PositionCollector& c) : c_(c) {}
    bool atEnd() const { return at_ >= c_.lines_.size(); }
    // The next record's pass line.
    std::uint32_t nextLine();
    // The next definition's name as written (for a record that keepsWritten).
    std::string_view nextWritten();

   private:
    const PositionCollector& c_;
    size_t at_ = 0, writtenAt_ = 0;
    std::uint32_t line_ = 0;
  };
  // Whether the collector keeps the written name of a record: labels and procedure headers.
  static bool keepsWritten(std::string_view upperText);
  size_t recordCount() const { return count_; }
  const std::vector<std::string>& dosNames() const { return dosNames_; }
  // The file of the pass line and the line within it.
  struct Place {
    std::uint32_t file = 0, line = 0;
  };
  Place place(std::uint32_t passLine) const;
  // The $INCLUDE line each file was opened from: its including file and the line there.
  struct Inclusion {
    int from = -1;
    std::uint32_t line = 0;
  };
  const std::vector<Inclusion>& inclusions() const { return inclusions_; }

 private:
  struct Open {
    std::uint32_t file;
    std::uint32_t offset;
    std::uint32_t openedAt;  // the pass line its first line follows
  };
  void beginSegment(std::uint32_t passLine, const Open& open);

  std::string lastCell_;
  std::vector<std::uint8_t> lines_;  // LEB128 distances between records' lines
  std::uint32_t lastLine_ = 0;
  size_t count_ = 0;
  std::string written_;  // definitions' names as written, each ended by a NUL
  std::vector<std::string> dosNames_;
  std::vector<Inclusion> inclusions_;
  std::vector<Open> open_;  // the files being read, the main source first
  std::vector<FileSegment> segments_;
};

}  // namespace qx::xref
