#include "xref/source_facts.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/signal_free_thread.h"

#include "text/basic_text.h"

namespace qx::xref {

namespace {

bool isNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         u >= 128;
}
bool isSuffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$' || c == '@'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Token {
  std::string_view text;
  size_t at;
};

// The words of a statement whose literals are blanked: names with their suffix, numbers, and
// every other byte but a blank on its own.
std::vector<Token> tokens(std::string_view s, size_t base) {
  std::vector<Token> out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    size_t j = i;
    if (c == '%' && i + 1 < s.size() && isNameByte(s[i + 1])) ++j;  // a named constant
    if (isNameByte(s[j])) {
      while (j < s.size() && isNameByte(s[j])) ++j;
      if (j < s.size() && isSuffix(s[j])) ++j;
    } else {
      ++j;
    }
    out.push_back({s.substr(i, j - i), base + i});
    i = j;
  }
  return out;
}

bool allDigits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), isDigit);
}

bool isTypeStatement(std::string_view word) {
  static constexpr std::string_view kinds[] = {"DEFINT", "DEFLNG", "DEFSNG", "DEFDBL", "DEFSTR",
                                               "DEFEXT", "DEFFIX", "DEFCUR", "DEFBCD", "DEFFLX",
                                               "DEFQUD"};
  return std::find(std::begin(kinds), std::end(kinds), word) != std::end(kinds);
}

// The text with its literals blanked (quotes kept) and its apostrophe comment cut.
void maskCode(std::string_view text, std::string& out) {
  out.assign(text);
  bool inLiteral = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"') {
      inLiteral = !inLiteral;
    } else if (inLiteral) {
      out[i] = ' ';
    } else if (out[i] == '\'') {
      out.resize(i);
      break;
    }
  }
}

// Whether a statement of the text may hold a fact: most lines hold none of these words.
bool mayHoldFacts(std::string_view code) {
  for (std::string_view word : {"THEN", "ELSE", "RESTORE", "RUN", "DEF", "DECLARE"})
    if (code.find(word) != std::string_view::npos) return true;
  // A named constant begins a word; the integer suffix ends one.
  for (size_t p = code.find('%'); p != std::string_view::npos; p = code.find('%', p + 1))
    if (p == 0 || !isNameByte(code[p - 1])) return true;
  return false;
}

// mayHoldFacts for a line not yet upper-cased, in one pass over its bytes: it may say yes
// where mayHoldFacts says no (the first three letters of a word are enough), never the other
// way round. Most lines of a program are told here that they hold nothing.
bool mayHoldFactsAnyCase(std::string_view s) {
  const size_t n = s.size();
#if defined(__GNUC__)
  // Sixteen places at a step, each with the byte before it; the last few from a copy padded
  // with zeros, which match nothing. An ASCII letter OR 0x20 is its small letter; no other
  // byte becomes one.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const auto load = [](const char* at) {
    Bytes v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  const auto any = [](Bytes v) {
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return ((halves[0] | halves[1]) & 0x8080808080808080ull) != 0;
  };
  const auto block = [&](const char* before, const char* at) {
    const Bytes raw = load(at), last = load(before);
    const Bytes a = raw | 0x20, b = load(at + 1) | 0x20, c = load(at + 2) | 0x20;
    const auto words = ((a == 't') & (b == 'h') & (c == 'e')) |
                       ((a == 'e') & (b == 'l') & (c == 's')) |
                       ((a == 'r') & (((b == 'e') & (c == 's')) | ((b == 'u') & (c == 'n')))) |
                       ((a == 'd') & (b == 'e') & ((c == 'f') | (c == 'c')));
    const auto name = ((Bytes)((last | 0x20) - 'a') < 26) | ((Bytes)(last - '0') < 10) |
                      (last == '.') | (last > 127);
    return any((Bytes)(words | ((raw == '%') & ~name)));
  };
  // The first block's byte before the text is a blank: a "%" there begins a word.
  char head[17] = {' '};
  std::memcpy(head + 1, s.data(), std::min<size_t>(n, 16));
  size_t i = 0;
  for (; i + 18 <= n; i += 16)
    if (block(i == 0 ? head : s.data() + i - 1, s.data() + i)) return true;
  if (i >= n) return false;
  char tail[50] = {};
  tail[0] = i == 0 ? ' ' : s[i - 1];
  std::memcpy(tail + 1, s.data() + i, n - i);
  return block(tail, tail + 1) || (n - i > 16 && block(tail + 16, tail + 17));
#else
  const auto small = [](char c) { return static_cast<char>(static_cast<unsigned char>(c) | 0x20); };
  const auto at = [&](size_t i, std::string_view w) {
    return i + 2 < n && small(s[i]) == w[0] && small(s[i + 1]) == w[1] && small(s[i + 2]) == w[2];
  };
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == '%' && (i == 0 || !isNameByte(s[i - 1]))) return true;
    for (std::string_view w : {"the", "els", "res", "run", "def", "dec"})
      if (at(i, w)) return true;
  }
  return false;
#endif
}

// Whether the text from `start` may begin with a label: a name right before the first colon.
bool mayBeginWithLabel(std::string_view code, size_t start) {
  const size_t colon = code.find(':', start);
  if (colon == std::string_view::npos || colon == start || !isNameByte(code[colon - 1])) return false;
  size_t from = start;
  while (from < colon && code[from] == ' ') ++from;
  return code.substr(from, colon - from).find(' ') == std::string_view::npos;
}

}  // namespace

void SourceFactsScanner::physicalLine(std::string_view line, std::uint32_t number) {
  size_t lead = 0;
  while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
  std::string_view rest = line.substr(lead);
  if (rest.empty()) return;
  // The line number stays with the text: it only matters on the first line of a logical one.
  size_t digits = 0;
  while (digits < rest.size() && isDigit(rest[digits])) ++digits;
  std::string_view afterNumber = rest.substr(digits);
  while (!afterNumber.empty() && afterNumber.front() == ' ') afterNumber.remove_prefix(1);
  if (afterNumber.empty() || afterNumber.front() == '\'') {
    if (pending_.empty() && digits == 0) return;
  }
  const bool continues = !rest.empty() && rest.back() == '_';
  if (!continues && pending_.empty()) {
    // Told before it is upper-cased: no fact and no label, and the line is done with.
    size_t start = 0;
    while (start < rest.size() && (isDigit(rest[start]) || rest[start] == ' ')) ++start;
    if (!mayHoldFactsAnyCase(rest) && !mayBeginWithLabel(rest, start)) return;
  }
  upper_.assign(rest);
  text::upperCaseIn(upper_);
  const std::string& upper = upper_;
  if (pending_.empty()) parts_.clear();
  if (!continues && pending_.empty()) {
    parts_.assign(1, {0, number});
    return logicalLine(upper, rest, number);
  }
  parts_.emplace_back(pending_.size(), number);
  partTexts_.push_back(upper);
  if (continues) {
    pending_.append(upper, 0, upper.size() - 1).append("  ");
    pendingWritten_.append(rest.substr(0, rest.size() - 1)).append("  ");
    return;
  }
  pending_ += upper;
  pendingWritten_ += rest;
  out_.continued.push_back({parts_.front().second, number, std::move(partTexts_)});
  partTexts_.clear();
  logicalLine(pending_, pendingWritten_, number);
  pending_.clear();
  pendingWritten_.clear();
}

std::uint32_t SourceFactsScanner::lineAt(size_t offset) const {
  auto it = std::upper_bound(parts_.begin(), parts_.end(), offset,
                             [](size_t o, const std::pair<size_t, std::uint32_t>& p) {
                               return o < p.first;
                             });
  return it == parts_.begin() ? parts_.front().second : std::prev(it)->second;
}

void SourceFactsScanner::logicalLine(std::string_view text, std::string_view written,
                                     std::uint32_t last) {
  // A leading line number, then perhaps a label with a statement after it.
  size_t start = 0;
  while (start < text.size() && (isDigit(text[start]) || text[start] == ' ')) ++start;
  // Most lines hold no fact: they are told so before their literals are masked.
  if (!mayHoldFacts(text) && !mayBeginWithLabel(text, start)) return;
  maskCode(text, code_);
  const std::string& code = code_;
  const bool facts = mayHoldFacts(code);
  bool first = mayBeginWithLabel(code, start);
  if (!facts && !first) return;
  size_t from = start;
  for (;;) {
    size_t colon = from;
    bool inLiteral = false;
    for (; colon < code.size(); ++colon) {
      if (code[colon] == '"') inLiteral = !inLiteral;
      if (code[colon] == ':' && !inLiteral) break;
    }
    const std::string_view statement = std::string_view(code).substr(from, colon - from);
    if (!facts && !first) break;
    const std::vector<Token> t = tokens(statement, from);
    if (first && t.size() == 1 && colon < code.size() && isNameByte(t[0].text[0]) &&
        !isDigit(t[0].text[0]) && code.find_first_not_of(' ', colon + 1) != std::string::npos &&
        code[colon - 1] != ' ') {
      out_.facts.push_back({FactKind::labelDef, lineAt(t[0].at), last, std::string(t[0].text),
                            std::string(written.substr(t[0].at, t[0].text.size()))});
    }
    first = false;
    if (!t.empty()) {
      if (t[0].text.front() == '%' && t.size() > 1 && t[1].text == "=")
        out_.facts.push_back({FactKind::constantDef, lineAt(t[0].at), last, std::string(t[0].text),
                              std::string(written.substr(t[0].at, t[0].text.size()))});
      if (t[0].text == "DECLARE" && t.size() > 2 && (t[1].text == "SUB" || t[1].text == "FUNCTION"))
        out_.facts.push_back(
            {FactKind::declaration, lineAt(t[2].at), last, std::string(t[2].text), {}});
      if (isTypeStatement(t[0].text)) {
        for (size_t i = 1; i < t.size(); ++i)
          if (t[i].text.size() == 1 && isNameByte(t[i].text[0]))
            out_.facts.push_back(
                {FactKind::typeLetter, lineAt(t[i].at), last, std::string(t[i].text), {}});
      }
      for (size_t i = 0; i + 1 < t.size(); ++i) {
        const std::string_view w = t[i].text, next = t[i + 1].text;
        const Token& target = t[i + 1];
        if ((w == "THEN" || w == "ELSE") && allDigits(next))
          out_.facts.push_back({FactKind::thenBranch, lineAt(t[i].at), last, std::string(next), {}});
        else if (w == "RESTORE" && (allDigits(next) || isNameByte(next[0])))
          out_.facts.push_back(
              {FactKind::restoreBranch, lineAt(t[i].at), last, std::string(target.text), {}});
        else if (w == "RUN" && allDigits(next))
          out_.facts.push_back({FactKind::runBranch, lineAt(t[i].at), last, std::string(next), {}});
      }
    }
    if (colon >= code.size()) break;
    from = colon + 1;
  }
}

FileFacts SourceFactsScanner::take() {
  pending_.clear();
  pendingWritten_.clear();
  parts_.clear();
  partTexts_.clear();
  return std::move(out_);
}

namespace {

// Lines copied out of the file's buffer, to be scanned on another thread.
struct LinePiece {
  size_t index = 0;
  std::uint32_t first = 0;  // the first line's number
  std::string text;
  std::vector<std::uint32_t> ends;  // where each line ends in the text
};

void scanPiece(const LinePiece& piece, SourceFactsScanner& scanner) {
  std::uint32_t from = 0;
  for (size_t i = 0; i < piece.ends.size(); ++i) {
    scanner.physicalLine(std::string_view(piece.text).substr(from, piece.ends[i] - from),
                         piece.first + static_cast<std::uint32_t>(i));
    from = piece.ends[i];
  }
}

}  // namespace

FileFacts scanInPieces(const NextLine& next, unsigned scanners, size_t pieceBytes) {
  if (scanners == 0) {
    SourceFactsScanner scanner;
    std::string_view line;
    for (std::uint32_t number = 1; next(line); ++number) scanner.physicalLine(line, number);
    return scanner.take();
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<LinePiece> waiting;
  std::vector<FileFacts> done;  // by piece; the reader alone adds to it
  std::vector<char> finished;
  size_t inFlight = 0;  // pieces read and not yet scanned: the memory held
  const size_t most = 2 * size_t{scanners};
  bool read = false, stop = false;
  // The pieces' facts are taken into `out` in order as soon as they are scanned, by the
  // reader: each piece's are given back while the file is still read, and none is copied
  // twice over at the end.
  FileFacts out;
  size_t merged = 0;
  const auto append = [&](FileFacts& f) {
    std::move(f.facts.begin(), f.facts.end(), std::back_inserter(out.facts));
    std::move(f.continued.begin(), f.continued.end(), std::back_inserter(out.continued));
    f = FileFacts();
  };
  const auto mergeFinished = [&] {
    for (;;) {
      FileFacts f;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (merged == done.size() || !finished[merged]) return;
        f = std::move(done[merged++]);
      }
      append(f);
    }
  };
  const auto hand = [&](LinePiece& piece) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return stop || inFlight < most; });
      if (stop) return false;
      piece.index = done.size();
      done.emplace_back();
      finished.push_back(0);
      waiting.push_back(std::move(piece));
      ++inFlight;
      changed.notify_all();
    }
    mergeFinished();
    return true;
  };
  const auto reader = [&] {
    LinePiece piece;
    piece.first = 1;
    piece.text.reserve(pieceBytes + pieceBytes / 8);
    std::string_view line;
    bool mayCut = true;
    for (std::uint32_t number = 1; next(line); ++number) {
      if (mayCut && piece.text.size() >= pieceBytes) {
        if (!hand(piece)) return;
        piece = LinePiece();
        piece.first = number;
        piece.text.reserve(pieceBytes + pieceBytes / 8);
      }
      piece.text.append(line);
      piece.ends.push_back(static_cast<std::uint32_t>(piece.text.size()));
      // A line with text that does not end in "_" leaves no continuation pending; a blank
      // line leaves the scan as it was.
      if (line.find_first_not_of(" \t") != std::string_view::npos) mayCut = line.back() != '_';
    }
    if (!piece.ends.empty()) hand(piece);
    const std::lock_guard<std::mutex> lock(mutex);
    read = true;
    changed.notify_all();
  };
  const auto scanner = [&] {
    for (;;) {
      LinePiece piece;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || read || !waiting.empty(); });
        if (stop || waiting.empty()) return;
        piece = std::move(waiting.front());
        waiting.pop_front();
      }
      SourceFactsScanner scan;
      scanPiece(piece, scan);
      FileFacts facts = scan.take();
      const std::lock_guard<std::mutex> lock(mutex);
      done[piece.index] = std::move(facts);
      finished[piece.index] = 1;
      --inFlight;
      changed.notify_all();
    }
  };
  platform::runInParallel(1 + scanners, [&](unsigned job) {
    try {
      job == 0 ? reader() : scanner();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
      changed.notify_all();
      throw;
    }
  });
  while (merged < done.size()) append(done[merged++]);
  return out;
}

}  // namespace qx::xref
