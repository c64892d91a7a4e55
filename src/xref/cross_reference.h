#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <ostream>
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
// else on the heap: sixteen bytes, with no alignment beyond a word's, so that a symbol's two
// lists and its names pack tight. The heap's capacity follows from the size (the next power
// of two), so it needs no field of its own; the heap's block starts with kHeader bytes for the
// owner's use (a position list keeps its last position there), which cost no more memory:
// the allocator rounds a power of two up past them anyway.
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

  static constexpr std::uint32_t kHeader = 8;
  const std::uint8_t* data() const { return onHeap() ? heap() + kHeader : raw_; }
  // The owner's bytes on the heap, or null while the bytes are kept here.
  std::uint8_t* header() const { return onHeap() ? heap() : nullptr; }
  size_t size() const { return size_; }
  void push_back(std::uint8_t b) {
    if (size_ < kLocal) {
      raw_[size_++] = b;
      return;
    }
    // A power of two, told without a call for a population count.
    if (size_ == kLocal || (size_ & (size_ - 1)) == 0) grow();
    heap()[kHeader + size_++] = b;
  }
  // A hint that the next byte will soon be written.
  void prefetchEnd() const { __builtin_prefetch(data() + size_, 1); }
  friend bool operator==(const CompactBytes& a, const CompactBytes& b);

 private:
  static constexpr std::uint32_t kLocal = 12;
  bool onHeap() const { return size_ > kLocal; }
  std::uint8_t* heap() const {
    std::uint8_t* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  void setHeap(std::uint8_t* p) { std::memcpy(raw_, &p, sizeof p); }
  void grow();
  void release();
  void copyFrom(const CompactBytes& o);
  void takeFrom(CompactBytes& o);

  std::uint8_t raw_[kLocal];  // the bytes, or (past kLocal of them) the heap's address
  std::uint32_t size_ = 0;
};

// A name: up to fifteen bytes in the object itself (nearly every name of a program), else on
// the heap; sixteen bytes where a std::string takes thirty-two. Read as a std::string_view.
class ShortText {
 public:
  ShortText() { raw_[kLast] = 0; }
  ShortText(std::string_view s) { set(s); }
  ShortText(const char* s) : ShortText(std::string_view(s)) {}
  ShortText(const std::string& s) : ShortText(std::string_view(s)) {}
  ShortText(const ShortText& o) { set(o); }
  ShortText(ShortText&& o) noexcept {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    o.raw_[kLast] = 0;
  }
  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o);
    return *this;
  }
  ShortText& operator=(ShortText&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(raw_, o.raw_, sizeof raw_);
      o.raw_[kLast] = 0;
    }
    return *this;
  }
  ~ShortText() { release(); }

  void assign(std::string_view s) {
    if (s.data() == data()) return;
    ShortText copy(s);
    *this = std::move(copy);
  }
  const char* data() const {
    if (!onHeap()) return reinterpret_cast<const char*>(raw_);
    const char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  size_t size() const {
    if (!onHeap()) return raw_[kLast];
    std::uint32_t n;
    std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
    return n;
  }
  bool empty() const { return size() == 0; }
  char front() const { return *data(); }
  char back() const { return data()[size() - 1]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  int compare(std::string_view o) const { return view().compare(o); }
  // One for each kind of text it meets, so that none needs a conversion another could take.
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const ShortText& a, const ShortText& b) {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const ShortText& a, std::string_view b) {
    return a.view() <=> b;
  }
  friend std::ostream& operator<<(std::ostream& out, const ShortText& t) { return out << t.view(); }

 private:
  static constexpr size_t kLast = 15;  // the length of a text kept here, or kOnHeap
  static constexpr std::uint8_t kOnHeap = 0xFF;
  bool onHeap() const { return raw_[kLast] == kOnHeap; }
  void set(std::string_view s);
  void release() {
    if (onHeap()) delete[] data();
    raw_[kLast] = 0;
  }

  std::uint8_t raw_[16];  // the bytes and their count; or the heap's address and the size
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
  // A hint that a position will soon be added.
  void prefetchEnd() const { bytes_.prefetchEnd(); }
  const_iterator begin() const { return {bytes_.data(), bytes_.data() + bytes_.size()}; }
  const_iterator end() const {
    const std::uint8_t* e = bytes_.data() + bytes_.size();
    return {e, e};
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Position front() const { return *begin(); }
  // Whether each position is at or after the one before (by file, then line).
  bool inOrder() const { return !outOfOrder_; }
  friend bool operator==(const PositionList& a, const PositionList& b) {
    return a.bytes_ == b.bytes_;
  }

 private:
  // Where the distances of the next one start from: kept in the bytes' heap block, and read
  // again from the few bytes kept in the object itself.
  Position last() const;
  CompactBytes bytes_;
  std::uint32_t size_ : 31 = 0;
  std::uint32_t outOfOrder_ : 1 = 0;
};

struct SourceFile {
  std::string dosName;               // as the listing names it (PART2.INC)
  std::string hostPath;              // the file opened, absolute
  int includedFrom = -1;             // the including file's index; -1 for the main source
  std::uint32_t includedAtLine = 0;  // the $INCLUDE's physical line in that file
};

enum class SymbolKind : std::uint8_t { lineNumber, label, sub, function, defFn, constant, variable };

// Hundreds of thousands in a large program: kept to a few dozen bytes.
struct Symbol {
  ShortText name;     // upper case, as the listing files it: labels without the colon,
                      // line numbers as digits, variables with their suffix
  ShortText written;  // as first written at a definition (or first use): for tags
  SymbolKind kind = SymbolKind::variable;
  PositionList definitions;
  PositionList uses;
};

enum class BranchKeyword : std::uint8_t {
  gotoKeyword,
  gosubKeyword,
  returnKeyword,
  resumeKeyword,
  restoreKeyword,
  runKeyword
};

// A branch's targets in one text, each ended by a comma (a target never holds one): a
// program has hundreds of thousands of branches, nearly all naming one short target, which
// then fits in the text itself with no allocation of its own. Read with range-for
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
    // The few lists of several targets are made again at each: ON ... GOTO lists are short.
    std::string text(text_.view());
    text.append(target);
    text.push_back(',');
    text_ = ShortText(text);
    ++size_;
  }
  const_iterator begin() const { return const_iterator(text_.view()); }
  const_iterator end() const { return const_iterator(text_.view().substr(text_.size())); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const TargetList&, const TargetList&) = default;

 private:
  ShortText text_;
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
