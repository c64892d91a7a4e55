#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qx::html {

// A source's physical lines as the pass counts them: CR LF, a lone LF and a lone CR each end
// a line, the first code 26 ends the file, a last line without an end is still a line.
std::vector<std::string_view> splitPhysicalLines(std::string_view bytes);
// The same, a long text split in pieces of about `pieceBytes` (each ended after a LF, where a
// line always starts) on up to `workers` threads.
std::vector<std::string_view> splitPhysicalLines(std::string_view bytes, unsigned workers,
                                                 std::size_t pieceBytes = 1 << 20);

// The whole file at a host path; a failure is the DosError of its errno.
std::string readWholeFile(const std::string& hostPath);

}  // namespace qx::html
