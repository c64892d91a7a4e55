#pragma once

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

void writeJson(const CrossReference& x, platform::OutputFile& out);

// `tagsFolder`: the absolute host folder of the tags file; the paths are relative to it.
void writeTags(const CrossReference& x, const std::string& tagsFolder, platform::OutputFile& out);

// One line per diagnostic, without its line end: `MAIN.BAS:14: error: ... [code]`, the file as
// its host path relative to `currentFolder` when it lies below it.
std::vector<std::string> diagnosticLines(const CrossReference& x, const std::string& currentFolder);

// `path` relative to `folder` (both absolute) when it lies below it, else `path` as it is.
std::string pathBelow(const std::string& path, const std::string& folder);

}  // namespace qx::xref
