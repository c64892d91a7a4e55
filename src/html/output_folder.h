#pragma once

#include <functional>
#include <string>

#include "html/page_frame.h"

// The folder the pages go to: written whole beside it, then put in its place, and an existing
// folder replaced only when an earlier run of this program wrote it.
namespace qx::html {

// The file that marks a folder as this program's output.
inline constexpr const char* kMarkerName = ".qxref-html";

// Throws DosError 58 when `dir` exists and is not an earlier output (a file, a link, a folder
// without the marker), or the error of a parent folder that cannot be used.
void checkOutputFolder(const std::string& dir);

// Runs `fill` with a sink writing into a new folder beside `dir`, marks it, then puts it in
// place of `dir` (the old output goes). Any failure leaves `dir` as it was and no temporary
// behind, and is thrown as a DosError.
void writeOutputFolder(const std::string& dir, const std::function<void(const PageSink&)>& fill);

}  // namespace qx::html
