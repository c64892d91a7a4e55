#include "xref/outputs.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/screen/cp437.h"
#include "platform/signal_free_thread.h"

namespace qx::xref {

namespace {

using namespace std::string_view_literals;

std::string utf8(std::string_view cp437) { return platform::cp437ToUtf8(cp437, false); }

// Whether the bytes are printable ASCII, which is the same text in UTF-8: nearly every name.
bool plainAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Output gathered into large writes.
class Buffered {
 public:
  explicit Buffered(platform::OutputFile& out) : out_(out) { text_.reserve(kChunk + 4096); }
  Buffered& operator<<(std::string_view s) {
    text_ += s;
    if (text_.size() >= kChunk) flush();
    return *this;
  }
  Buffered& operator<<(std::uint32_t n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return *this << std::string_view(digits, static_cast<size_t>(end - digits));
  }
  void flush() {
    out_.write(text_);
    text_.clear();
  }

 private:
  static constexpr size_t kChunk = 1 << 20;
  platform::OutputFile& out_;
  std::string text_;
};

// Every string of the document goes through the JSON library: the names are the program's
// own bytes and a source is hostile input.
std::string jsonString(std::string_view cp437) { return nlohmann::json(utf8(cp437)).dump(); }
std::string jsonHostString(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The library's serializer appending JSON strings to a piece of the document: one value and
// one serializer for all the strings of a piece, where dump() makes both for each string.
class JsonStrings {
 public:
  explicit JsonStrings(std::string& out)
      : serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ') {}
  // Code page 437 bytes, as UTF-8.
  void put(std::string_view cp437) {
    std::string& text = *value_.get_ptr<std::string*>();
    if (plainAscii(cp437)) {
      text.assign(cp437);
    } else {
      text = utf8(cp437);
    }
    serializer_.dump(value_, false, false, 0);
  }
  // Text that is UTF-8 already.
  void putUtf8(std::string_view text) {
    value_.get_ptr<std::string*>()->assign(text);
    serializer_.dump(value_, false, false, 0);
  }

 private:
  nlohmann::json value_ = std::string();
  nlohmann::detail::serializer<nlohmann::json> serializer_;
};

template <size_t N>
char* put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// The positions [from, to) of the list as `{"file":F,"line":L}`, each after a comma but the
// list's first, gathered a batch at a time: a program of millions of lines has millions.
void putPositions(std::string& out, const PositionList& list, size_t from, size_t to) {
  constexpr size_t kMostBytes = 40;  // ,{"file":4294967295,"line":4294967295}
  char batch[64 * kMostBytes];
  char* at = batch;
  size_t i = 0;
  for (auto p = list.begin(); i < to && p != list.end(); ++p, ++i) {
    if (i < from) continue;
    if (at + kMostBytes > batch + sizeof batch) {
      out.append(batch, static_cast<size_t>(at - batch));
      at = batch;
    }
    at = i == 0 ? put(at, "{\"file\":") : put(at, ",{\"file\":");
    at = std::to_chars(at, at + 10, (*p).file).ptr;
    at = put(at, ",\"line\":");
    at = std::to_chars(at, at + 10, (*p).line).ptr;
    *at++ = '}';
  }
  out.append(batch, static_cast<size_t>(at - batch));
}

void putNumber(std::string& out, std::uint32_t n) {
  char digits[10];
  out.append(digits, static_cast<size_t>(std::to_chars(digits, digits + 10, n).ptr - digits));
}

// A part of the document that one thread makes on its own: the text it starts with, then the
// elements [begin, end) of one of the lists.
struct Piece {
  enum class List { none, files, symbols, branches, diagnostics };
  std::string_view opening;
  List list = List::none;
  size_t begin = 0, end = 0;
  // A symbol too large for one piece is cut between its uses: the piece is then the uses
  // [usesFrom, usesTo) of the symbol `begin` alone, the first also its name and definitions.
  bool slice = false;
  size_t usesFrom = 0, usesTo = 0;
};

// Pieces of about this many bytes: large enough that handing them over costs nothing, small
// enough that a few of them in flight are a few megabytes.
constexpr size_t kPieceBytes = 256 * 1024;

// The list's elements cut into pieces of about kPieceBytes by their estimated sizes; an empty
// list is one piece, for its opening.
template <class Size>
void cutList(std::vector<Piece>& pieces, std::string_view opening, Piece::List list, size_t count,
             Size&& sizeOf) {
  size_t begin = 0, bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    bytes += sizeOf(i);
    if (bytes >= kPieceBytes) {
      pieces.push_back({begin == 0 ? opening : std::string_view(), list, begin, i + 1});
      begin = i + 1;
      bytes = 0;
    }
  }
  if (begin < count || count == 0)
    pieces.push_back({begin == 0 ? opening : std::string_view(), list, begin, count});
}

// The pieces of one document; read, unchanged, by the threads making them.
class JsonPieces {
 public:
  explicit JsonPieces(const CrossReference& x) : x_(x) {
    for (int k = 0; k < 7; ++k)
      kinds_[k] = nlohmann::json(std::string(kindName(static_cast<SymbolKind>(k)))).dump();
    for (int k = 0; k < 6; ++k)
      keywords_[k] = nlohmann::json(std::string(keywordName(static_cast<BranchKeyword>(k)))).dump();
    pieces_.push_back({"", Piece::List::files, 0, x.files.size()});
    cutSymbols();
    cutList(pieces_, "],\n\"branches\":[", Piece::List::branches, x.branches.size(),
            [](size_t) { return size_t{64}; });
    cutList(pieces_, "],\n\"diagnostics\":[", Piece::List::diagnostics, x.diagnostics.size(),
            [](size_t) { return size_t{160}; });
    pieces_.push_back({"]}\n"});
  }
  size_t size() const { return pieces_.size(); }
  void make(size_t index, std::string& out) const {
    const Piece& piece = pieces_[index];
    out += piece.opening;
    if (piece.list == Piece::List::files) {
      head(out);
      return;
    }
    JsonStrings strings(out);
    if (piece.slice) {
      symbolSlice(piece, out, strings);
      return;
    }
    for (size_t i = piece.begin; i < piece.end; ++i) {
      out += i ? ",\n"sv : "\n"sv;
      if (piece.list == Piece::List::symbols) symbol(x_.symbols[i], out, strings);
      if (piece.list == Piece::List::branches) branch(x_.branches[i], out, strings);
      if (piece.list == Piece::List::diagnostics) diagnostic(x_.diagnostics[i], out, strings);
    }
  }

 private:
  static constexpr size_t kPositionBytes = 28;  // ,{"file":1,"line":1234567}

  void cutSymbols() {
    constexpr std::string_view opening = "],\n\"symbols\":[";
    const size_t count = x_.symbols.size();
    const size_t first = pieces_.size();
    size_t begin = 0, bytes = 0;
    const auto open = [&] { return pieces_.size() == first ? opening : std::string_view(); };
    const auto cut = [&](size_t end) {
      if (end > begin) pieces_.push_back({open(), Piece::List::symbols, begin, end});
      begin = end;
      bytes = 0;
    };
    for (size_t i = 0; i < count; ++i) {
      const Symbol& s = x_.symbols[i];
      const size_t size =
          48 + s.name.size() + kPositionBytes * (s.definitions.size() + s.uses.size());
      if (size > kPieceBytes) {
        cut(i);
        const size_t per = kPieceBytes / kPositionBytes, n = s.uses.size();
        for (size_t from = 0;; from += per) {
          const size_t to = std::min(from + per, n);
          pieces_.push_back({open(), Piece::List::symbols, i, i + 1, true, from, to});
          if (to >= n) break;
        }
        begin = i + 1;
        continue;
      }
      bytes += size;
      if (bytes >= kPieceBytes) cut(i + 1);
    }
    cut(count);
    if (pieces_.size() == first) pieces_.push_back({opening, Piece::List::symbols, 0, 0});
  }
  void head(std::string& out) const {
    out += "{\"program\":" + jsonString(x_.program) + ",\n\"files\":[";
    for (size_t i = 0; i < x_.files.size(); ++i) {
      const std::string name = nlohmann::json{{"name", utf8(x_.files[i].dosName)}}.dump();
      out += i ? ",\n"sv : "\n"sv;
      out.append(name, 0, name.size() - 1);
      out += ",\"path\":" + jsonHostString(x_.files[i].hostPath) + "}";
    }
  }
  void symbol(const Symbol& s, std::string& out, JsonStrings& strings) const {
    symbolHead(s, out, strings);
    putPositions(out, s.uses, 0, s.uses.size());
    out += "]}"sv;
  }
  // The name, kind and definitions, up to the uses' opening bracket.
  void symbolHead(const Symbol& s, std::string& out, JsonStrings& strings) const {
    out += "{\"name\":"sv;
    strings.put(s.name);
    out += ",\"kind\":"sv;
    out += kinds_[static_cast<int>(s.kind)];
    out += ",\"definitions\":["sv;
    putPositions(out, s.definitions, 0, s.definitions.size());
    out += "],\"uses\":["sv;
  }
  void symbolSlice(const Piece& piece, std::string& out, JsonStrings& strings) const {
    const Symbol& s = x_.symbols[piece.begin];
    if (piece.usesFrom == 0) {
      out += piece.begin ? ",\n"sv : "\n"sv;
      symbolHead(s, out, strings);
    }
    putPositions(out, s.uses, piece.usesFrom, piece.usesTo);
    if (piece.usesTo == s.uses.size()) out += "]}"sv;
  }
  void branch(const Branch& b, std::string& out, JsonStrings& strings) const {
    out += "{\"file\":"sv;
    putNumber(out, b.at.file);
    out += ",\"line\":"sv;
    putNumber(out, b.at.line);
    out += ",\"keyword\":"sv;
    out += keywords_[static_cast<int>(b.keyword)];
    out += ",\"targets\":["sv;
    bool first = true;
    for (const std::string_view t : b.targets) {
      if (!first) out += ',';
      strings.put(t);
      first = false;
    }
    out += "]}"sv;
  }
  // The members in the order the library writes an object's: by name.
  void diagnostic(const Diagnostic& d, std::string& out, JsonStrings& strings) const {
    out += "{\"code\":"sv;
    strings.putUtf8(d.code);
    out += ",\"file\":"sv;
    putNumber(out, d.at.file);
    out += ",\"line\":"sv;
    putNumber(out, d.at.line);
    out += ",\"message\":"sv;
    strings.put(d.message);
    out += ",\"severity\":"sv;
    strings.putUtf8(severityName(d.severity));
    out += '}';
  }

  const CrossReference& x_;
  std::string kinds_[7];
  std::string keywords_[6];
  std::vector<Piece> pieces_;
};

// Makes `count` pieces on `threads` threads (the calling one among them) and writes them in
// order from the calling one, never more than a window of them ahead of the writing, so that
// the memory is a few pieces whatever the document's size. One thread makes each piece and
// writes it in step. A failure to make or to write stops every thread and is thrown here.
// The window's buffers are made here, of `pieceBytes` each, rather than grown on the threads
// that fill them: each of those would keep the memory it once held.
void makeAndWriteInOrder(size_t count, unsigned threads, size_t pieceBytes,
                         const std::function<void(size_t, std::string&)>& make,
                         const std::function<void(std::string_view)>& write) {
  if (threads == 0) threads = 1;
  const size_t window = threads == 1 ? 1 : size_t{threads} + 2;
  std::vector<std::string> slots(window);
  for (std::string& slot : slots) slot.reserve(pieceBytes);
  std::vector<char> ready(window, 0);
  std::mutex mutex;
  std::condition_variable changed;
  size_t taken = 0, written = 0;
  bool stop = false;
  const auto due = [&] { return taken < count && taken < written + window; };
  // Makes the next piece due; the lock is held on entry and on return.
  const auto makeNext = [&](std::unique_lock<std::mutex>& lock) {
    const size_t i = taken++;
    std::string& text = slots[i % window];
    lock.unlock();
    text.clear();
    make(i, text);
    lock.lock();
    ready[i % window] = 1;
    changed.notify_all();
  };
  const auto maker = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || taken >= count || due(); });
      if (stop || taken >= count) return;
      makeNext(lock);
    }
  };
  const auto writer = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (written < count && !stop) {
      const size_t slot = written % window;
      if (ready[slot]) {
        lock.unlock();
        write(slots[slot]);
        lock.lock();
        ready[slot] = 0;
        ++written;
        changed.notify_all();
      } else if (due()) {
        makeNext(lock);
      } else {
        changed.wait(lock);
      }
    }
  };
  platform::runInParallel(threads, [&](unsigned job) {
    try {
      job == 0 ? writer() : maker();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
      changed.notify_all();
      throw;
    }
  });
}

char kindLetter(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::lineNumber:
      return 'n';
    case SymbolKind::label:
      return 'l';
    case SymbolKind::sub:
      return 's';
    case SymbolKind::function:
      return 'f';
    case SymbolKind::defFn:
      return 'd';
    case SymbolKind::constant:
      return 'c';
    case SymbolKind::variable:
      return 'v';
  }
  return 'v';
}

}  // namespace

void writeJson(const CrossReference& x, platform::OutputFile& out, unsigned threads) {
  const JsonPieces pieces(x);
  makeAndWriteInOrder(
      pieces.size(), threads, kPieceBytes + kPieceBytes / 4,
      [&](size_t i, std::string& text) { pieces.make(i, text); },
      [&](std::string_view text) {
        // In slices no larger than a file's usual buffer, which then takes each as it is
        // rather than growing a larger one for every piece.
        constexpr size_t kSlice = 64 * 1024;
        for (size_t at = 0; at < text.size(); at += kSlice) out.write(text.substr(at, kSlice));
      });
}

std::string pathBelow(const std::string& path, const std::string& folder) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0)
    return path.substr(base.size());
  return path;
}

SortedTags::SortedTags(const CrossReference& x, const std::string& tagsFolder) : x_(x) {
  for (const SourceFile& f : x.files) {
    std::string p = pathBelow(f.hostPath, tagsFolder);
    if (p == f.hostPath && !tagsFolder.empty()) {
      const auto rel = std::filesystem::path(f.hostPath).lexically_relative(tagsFolder);
      if (!rel.empty()) p = rel.string();
    }
    paths_.push_back(std::move(p));
  }
  paths_.emplace_back();  // a position past the files has no path
  size_t count = 0;
  for (const Symbol& s : x.symbols)
    if (s.kind != SymbolKind::variable && !s.definitions.empty()) ++count;
  entries_.reserve(count);
  for (size_t i = 0; i < x.symbols.size(); ++i) {
    const Symbol& s = x.symbols[i];
    if (s.kind == SymbolKind::variable || s.definitions.empty()) continue;
    std::uint32_t ref = static_cast<std::uint32_t>(i);
    if (!plainAscii(writtenName(s))) {
      ref = kConverted | static_cast<std::uint32_t>(converted_.size());
      converted_.push_back({static_cast<std::uint32_t>(i), utf8(writtenName(s))});
    }
    Entry e{{0, 0, 0}, ref};
    const std::string_view name = nameOf(ref);
    for (size_t k = 0; k < name.size() && k < 12; ++k)
      e.prefix[k / 4] |= std::uint32_t{static_cast<unsigned char>(name[k])} << (24 - 8 * (k % 4));
    entries_.push_back(e);
  }
  // By the bytes of the name, as the tags readers search the file; symbols of one name in
  // their own order.
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    for (int k = 0; k < 3; ++k)
      if (a.prefix[k] != b.prefix[k]) return a.prefix[k] < b.prefix[k];
    const int order = nameOf(a.ref).compare(nameOf(b.ref));
    return order != 0 ? order < 0 : symbolOf(a.ref) < symbolOf(b.ref);
  });
}

std::string_view SortedTags::writtenName(const Symbol& s) {
  return s.written.empty() ? std::string_view(s.name) : std::string_view(s.written);
}

std::uint32_t SortedTags::symbolOf(std::uint32_t ref) const {
  return ref & kConverted ? converted_[ref & ~kConverted].first : ref;
}

std::string_view SortedTags::nameOf(std::uint32_t ref) const {
  return ref & kConverted ? std::string_view(converted_[ref & ~kConverted].second)
                          : writtenName(x_.symbols[ref]);
}

void SortedTags::write(platform::OutputFile& out) const {
  Buffered b(out);
  b << "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
    << "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    << "!_TAG_FILE_ENCODING\tutf-8\t//\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\tc,constant\t/named constants/\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\td,deffn\t/DEF FN functions/\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\tf,function\t/functions/\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\tl,label\t/labels/\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\tn,linenumber\t/line numbers/\n"
    << "!_TAG_KIND_DESCRIPTION!Basic\ts,sub\t/procedures/\n"
    << "!_TAG_PROGRAM_NAME\tqxref\t//\n";
  const std::uint32_t noFile = static_cast<std::uint32_t>(paths_.size() - 1);
  struct Tag {
    std::uint32_t file, line;
    char kind;
  };
  std::vector<Tag> group;  // the definitions of the symbols of one name
  for (size_t i = 0; i < entries_.size();) {
    const std::string_view name = nameOf(entries_[i].ref);
    group.clear();
    for (; i < entries_.size() && nameOf(entries_[i].ref) == name; ++i) {
      const Symbol& s = x_.symbols[symbolOf(entries_[i].ref)];
      for (const Position p : s.definitions)
        group.push_back({p.file < noFile ? p.file : noFile, p.line, kindLetter(s.kind)});
    }
    // By file (its path), then line.
    if (group.size() > 1)
      std::stable_sort(group.begin(), group.end(), [&](const Tag& a, const Tag& b) {
        if (a.file != b.file && paths_[a.file] != paths_[b.file])
          return paths_[a.file] < paths_[b.file];
        return a.line < b.line;
      });
    for (const Tag& t : group) {
      const char kind[2] = {t.kind, 0};
      b << name << "\t" << paths_[t.file] << "\t" << t.line << ";\"\t" << kind << "\n";
    }
  }
  b.flush();
}

void writeTags(const CrossReference& x, const std::string& tagsFolder, platform::OutputFile& out) {
  SortedTags(x, tagsFolder).write(out);
}

std::vector<std::string> diagnosticLines(const CrossReference& x,
                                         const std::string& currentFolder) {
  // Each file's path once: a program has tens of thousands of diagnostics.
  std::vector<std::string> files;
  for (const SourceFile& f : x.files) files.push_back(pathBelow(f.hostPath, currentFolder) + ":");
  files.emplace_back("?:");  // a position past the files
  std::vector<std::string> lines;
  lines.reserve(x.diagnostics.size());
  for (const Diagnostic& d : x.diagnostics) {
    const std::string& file = files[std::min<size_t>(d.at.file, x.files.size())];
    const std::string_view severity = severityName(d.severity);
    std::string line;
    line.reserve(file.size() + 24 + severity.size() + d.message.size() + d.code.size());
    char digits[10];
    line.append(file)
        .append(digits,
                static_cast<size_t>(std::to_chars(digits, digits + 10, d.at.line).ptr - digits))
        .append(": ")
        .append(severity)
        .append(": ");
    if (plainAscii(d.message)) {
      line.append(d.message);
    } else {
      line.append(utf8(d.message));
    }
    line.append(" [").append(d.code).append("]");
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace qx::xref
