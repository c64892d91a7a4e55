#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// What a completed run knows of where each name stands: the files read, every symbol with its
// definitions and uses, the branches and the diagnostics. The where-used outputs (JSON, tags,
// compiler-style messages, the hypertext pages) are written from this alone.
namespace qx::xref {

// A physical line of a file read: `file` indexes CrossReference::files (0 is the main source),
// `line` counts from 1 within that file.
struct Position {
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Bytes kept in the object itself while they are few (most lists hold a position or two),
// else on the heap; as large as a std::vector.
class CompactBytes {
 public:
  CompactBytes() {}
  CompactBytes(const CompactBytes& o) { copyFrom(o); }
  CompactBytes(CompactBytes&& o) noexcept { takeFrom(o); }
  CompactBytes& operator=(const CompactBytes& o) {
    if (this != &o) {
      release();
      copyFrom(o);
    }
    return *this;
  }
  CompactBytes& operator=(CompactBytes&& o) noexcept {
    if (this != &o) {
      release();
      takeFrom(o);
    }
    return *this;
  }
  ~CompactBytes() { release(); }

  const std::uint8_t* data() const { return capacity_ != 0 ? heap_ : local_; }
  size_t size() const { return size_; }
  void push_back(std::uint8_t b) {
    if (size_ == (capacity_ != 0 ? capacity_ : kLocal)) grow();
    (capacity_ != 0 ? heap_ : local_)[size_++] = b;
  }
  friend bool operator==(const CompactBytes& a, const CompactBytes& b);

 private:
  static constexpr std::uint32_t kLocal = 16;
  void grow();
  void release();
  void copyFrom(const CompactBytes& o);
  void takeFrom(CompactBytes& o);

  union {
    std::uint8_t* heap_;
    std::uint8_t local_[kLocal];
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // 0: the bytes are local
};

// Positions kept as the distances between them (a byte for most): a program of millions of
// lines has millions of uses. Read with range-for (an input iterator of Position values),
// size(), empty() and front(); built with push_back.
class PositionList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Position;
    using difference_type = std::ptrdiff_t;
    using pointer = const Position*;
    using reference = Position;
    const_iterator() = default;
    const_iterator(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {
      decode();
    }
    Position operator*() const { return current_; }
    const_iterator& operator++() {
      at_ = next_;
      decode();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }

   private:
    void decode();
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* next_ = nullptr;
    Position current_;
  };
  using iterator = const_iterator;
  using value_type = Position;

  PositionList() = default;
  PositionList(std::initializer_list<Position> positions) {
    for (Position p : positions) push_back(p);
  }
  void push_back(Position p);
  const_iterator begin() const { return {bytes_.data(), bytes_.data() + bytes_.size()}; }
  const_iterator end() const {
    const std::uint8_t* e = bytes_.data() + bytes_.size();
    return {e, e};
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Position front() const { return *begin(); }
  // Whether each position is at or after the one before (by file, then line).
  bool inOrder() const { return inOrder_; }
  friend bool operator==(const PositionList& a, const PositionList& b) {
    return a.bytes_ == b.bytes_;
  }

 private:
  CompactBytes bytes_;
  std::uint32_t size_ = 0;
  bool inOrder_ = true;
  Position last_;  // where the distances of the next one start from
};

struct SourceFile {
  std::string dosName;               // as the listing names it (PART2.INC)
  std::string hostPath;              // the file opened, absolute
  int includedFrom = -1;             // the including file's index; -1 for the main source
  std::uint32_t includedAtLine = 0;  // the $INCLUDE's physical line in that file
};

enum class SymbolKind { lineNumber, label, sub, function, defFn, constant, variable };

struct Symbol {
  std::string name;     // upper case, as the listing files it: labels without the colon,
                        // line numbers as digits, variables with their suffix
  std::string written;  // as first written at a definition (or first use): for tags
  SymbolKind kind = SymbolKind::variable;
  PositionList definitions;
  PositionList uses;
};

enum class BranchKeyword {
  gotoKeyword,
  gosubKeyword,
  returnKeyword,
  resumeKeyword,
  restoreKeyword,
  runKeyword
};

// A branch's targets in one string, each ended by a comma (a target never holds one): a
// program has hundreds of thousands of branches, nearly all naming one short target, which
// then fits in the string itself with no allocation of its own. Read with range-for
// (std::string_view values), size() and empty(); built with push_back.
class TargetList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;
    const_iterator() = default;
    explicit const_iterator(std::string_view rest) : rest_(rest) {}
    std::string_view operator*() const { return rest_.substr(0, rest_.find(',')); }
    const_iterator& operator++() {
      rest_.remove_prefix(rest_.find(',') + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& o) const { return rest_.size() == o.rest_.size(); }

   private:
    std::string_view rest_;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;

  TargetList() = default;
  TargetList(std::initializer_list<std::string_view> targets) {
    for (std::string_view t : targets) push_back(t);
  }
  void push_back(std::string_view target) {
    text_.append(target);
    text_.push_back(',');
    ++size_;
  }
  const_iterator begin() const { return const_iterator(text_); }
  const_iterator end() const { return const_iterator(std::string_view(text_).substr(text_.size())); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const TargetList&, const TargetList&) = default;

 private:
  std::string text_;
  std::uint32_t size_ = 0;
};

struct Branch {
  Position at;
  BranchKeyword keyword = BranchKeyword::gotoKeyword;
  TargetList targets;  // upper case, as Symbol::name
};

enum class Severity { error, warning, note };

struct Diagnostic {
  Severity severity = Severity::note;
  std::string code;  // undefined-target, duplicate-definition, ...
  Position at;
  std::string message;  // GOTO 1200: no line 1200 in the files read
};

struct CrossReference {
  std::string program;  // the main source's DOS name
  std::vector<SourceFile> files;
  std::deque<Symbol> symbols;           // sorted by name, then kind
  std::vector<Branch> branches;         // in source order
  std::vector<Diagnostic> diagnostics;  // by file, then line
};

// The names the JSON output and the pages use: "line-number", "GOSUB", "error".
std::string_view kindName(SymbolKind kind);
std::string_view keywordName(BranchKeyword keyword);
std::string_view severityName(Severity severity);

}  // namespace qx::xref
