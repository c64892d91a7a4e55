#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "xref/cross_reference.h"

// The where-used outputs written from a CrossReference: the JSON document (schema in the
// README and in tests/xref/xref.schema.json), the tags file editors read, and the
// compiler-style messages for standard error. Names are code page 437 bytes in the model and
// UTF-8 in every output.
namespace qx::xref {

// `threads`: how many make the document's pieces, the calling thread (which writes them, in
// order) among them; the bytes are the same for any number.
void writeJson(const CrossReference& x, platform::OutputFile& out, unsigned threads = 1);

// The tags of a CrossReference in the order the file lists them: sorted apart from the
// writing, so that the sort can run while another output is written. `tagsFolder`: the
// absolute host folder of the tags file; the paths are relative to it. Reads `x`, which
// outlives it.
class SortedTags {
 public:
  SortedTags(const CrossReference& x, const std::string& tagsFolder);
  void write(platform::OutputFile& out) const;

 private:
  // A symbol with tags: the first twelve bytes of its name (big-endian words, zeros past its
  // end) decide most comparisons without reading the name. `ref` is the symbol's index, or
  // with kConverted that of its UTF-8 name in converted_.
  struct Entry {
    std::uint32_t prefix[3];
    std::uint32_t ref;
  };
  static constexpr std::uint32_t kConverted = 1u << 31;
  static std::string_view writtenName(const Symbol& s);
  std::uint32_t symbolOf(std::uint32_t ref) const;
  std::string_view nameOf(std::uint32_t ref) const;

  const CrossReference& x_;
  std::vector<std::string> paths_;  // by file, and an empty one for a position past them
  std::vector<std::pair<std::uint32_t, std::string>> converted_;  // the names not plain ASCII
  std::vector<Entry> entries_;
};

void writeTags(const CrossReference& x, const std::string& tagsFolder, platform::OutputFile& out);

// One line per diagnostic, without its line end: `MAIN.BAS:14: error: ... [code]`, the file as
// its host path relative to `currentFolder` when it lies below it.
std::vector<std::string> diagnosticLines(const CrossReference& x, const std::string& currentFolder);

// `path` relative to `folder` (both absolute) when it lies below it, else `path` as it is.
std::string pathBelow(const std::string& path, const std::string& folder);

}  // namespace qx::xref
