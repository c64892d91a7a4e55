#include "xref/outputs.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <tuple>

#include "platform/screen/cp437.h"

namespace qx::xref {

namespace {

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

void positions(Buffered& b, const PositionList& list) {
  b << "[";
  bool first = true;
  for (const Position& p : list) {
    b << (first ? "{\"file\":" : ",{\"file\":") << p.file << ",\"line\":" << p.line << "}";
    first = false;
  }
  b << "]";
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

void writeJson(const CrossReference& x, platform::OutputFile& out) {
  Buffered b(out);
  b << "{\"program\":" << jsonString(x.program) << ",\n\"files\":[";
  for (size_t i = 0; i < x.files.size(); ++i) {
    nlohmann::json f = {{"name", utf8(x.files[i].dosName)}};
    b << (i ? ",\n" : "\n") << f.dump().substr(0, f.dump().size() - 1)
      << ",\"path\":" << jsonHostString(x.files[i].hostPath) << "}";
  }
  b << "],\n\"symbols\":[";
  // The seven kinds' texts once, rather than once for each of many thousand symbols.
  std::string kinds[7];
  for (int k = 0; k < 7; ++k)
    kinds[k] = nlohmann::json(std::string(kindName(static_cast<SymbolKind>(k)))).dump();
  bool first = true;
  for (const Symbol& s : x.symbols) {
    b << (first ? "\n" : ",\n") << "{\"name\":" << jsonString(s.name)
      << ",\"kind\":" << kinds[static_cast<int>(s.kind)] << ",\"definitions\":";
    positions(b, s.definitions);
    b << ",\"uses\":";
    positions(b, s.uses);
    b << "}";
    first = false;
  }
  b << "],\n\"branches\":[";
  first = true;
  for (const Branch& br : x.branches) {
    nlohmann::json targets = nlohmann::json::array();
    for (const std::string_view t : br.targets) targets.push_back(utf8(t));
    b << (first ? "\n" : ",\n") << "{\"file\":" << br.at.file << ",\"line\":" << br.at.line
      << ",\"keyword\":" << nlohmann::json(std::string(keywordName(br.keyword))).dump()
      << ",\"targets\":" << targets.dump() << "}";
    first = false;
  }
  b << "],\n\"diagnostics\":[";
  first = true;
  for (const Diagnostic& d : x.diagnostics) {
    nlohmann::json j = {{"severity", std::string(severityName(d.severity))},
                        {"code", d.code},
                        {"file", d.at.file},
                        {"line", d.at.line},
                        {"message", utf8(d.message)}};
    b << (first ? "\n" : ",\n") << j.dump();
    first = false;
  }
  b << "]}\n";
  b.flush();
}

std::string pathBelow(const std::string& path, const std::string& folder) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0)
    return path.substr(base.size());
  return path;
}

void writeTags(const CrossReference& x, const std::string& tagsFolder, platform::OutputFile& out) {
  // A tag names its text and file: the symbols' own names where they need no conversion,
  // so that a tag costs a few words, not two strings.
  struct Tag {
    std::string_view name;
    std::uint32_t file;
    std::uint32_t line;
    char kind;
  };
  std::vector<std::string> paths;
  for (const SourceFile& f : x.files) {
    std::string p = pathBelow(f.hostPath, tagsFolder);
    if (p == f.hostPath && !tagsFolder.empty()) {
      const auto rel = std::filesystem::path(f.hostPath).lexically_relative(tagsFolder);
      if (!rel.empty()) p = rel.string();
    }
    paths.push_back(std::move(p));
  }
  const std::uint32_t noFile = static_cast<std::uint32_t>(paths.size());
  paths.emplace_back();  // a position past the files has no path
  size_t count = 0;
  for (const Symbol& s : x.symbols)
    if (s.kind != SymbolKind::variable) count += s.definitions.size();
  std::vector<Tag> tags;
  tags.reserve(count);
  std::deque<std::string> converted;  // the names that are not plain ASCII, in UTF-8
  for (const Symbol& s : x.symbols) {
    if (s.kind == SymbolKind::variable || s.definitions.empty()) continue;
    std::string_view name = s.written.empty() ? s.name : s.written;
    if (!plainAscii(name)) name = converted.emplace_back(utf8(name));
    for (const Position& p : s.definitions)
      tags.push_back({name, p.file < noFile ? p.file : noFile, p.line, kindLetter(s.kind)});
  }
  // Sorted as the tags readers search it: by the bytes of the name.
  std::sort(tags.begin(), tags.end(), [&](const Tag& a, const Tag& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.file != b.file && paths[a.file] != paths[b.file]) return paths[a.file] < paths[b.file];
    return a.line < b.line;
  });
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
  for (const Tag& t : tags) {
    const char kind[2] = {t.kind, 0};
    b << t.name << "\t" << paths[t.file] << "\t" << t.line << ";\"\t" << kind << "\n";
  }
  b.flush();
}

std::vector<std::string> diagnosticLines(const CrossReference& x, const std::string& currentFolder) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : x.diagnostics) {
    const std::string file = d.at.file < x.files.size()
                                 ? pathBelow(x.files[d.at.file].hostPath, currentFolder)
                                 : std::string("?");
    lines.push_back(file + ":" + std::to_string(d.at.line) + ": " +
                    std::string(severityName(d.severity)) + ": " + utf8(d.message) + " [" +
                    d.code + "]");
  }
  return lines;
}

}  // namespace qx::xref
