#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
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
// absolute host folder of the tags file; the paths are relative to it. Holds views of `x`.
class SortedTags {
 public:
  SortedTags(const CrossReference& x, const std::string& tagsFolder);
  void write(platform::OutputFile& out) const;

 private:
  // A tag names its text and file: the symbols' own names where they need no conversion,
  // so that a tag costs a few words, not two strings.
  struct Tag {
    std::string_view name;
    std::uint32_t file;
    std::uint32_t line;
    char kind;
  };
  std::vector<std::string> paths_;
  std::deque<std::string> converted_;  // the names that are not plain ASCII, in UTF-8
  std::vector<Tag> tags_;
};

void writeTags(const CrossReference& x, const std::string& tagsFolder, platform::OutputFile& out);

// One line per diagnostic, without its line end: `MAIN.BAS:14: error: ... [code]`, the file as
// its host path relative to `currentFolder` when it lies below it.
std::vector<std::string> diagnosticLines(const CrossReference& x, const std::string& currentFolder);

// `path` relative to `folder` (both absolute) when it lies below it, else `path` as it is.
std::string pathBelow(const std::string& path, const std::string& folder);

}  // namespace qx::xref
