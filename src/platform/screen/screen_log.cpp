/*
 * Turns the console's visible page into trimmed UTF-8 text and appends it to a log file. Nothing
 * is written until a console is attached, and nothing more once a write has failed because the
 * pipe's reader is gone.
 */
#include "platform/screen/screen_log.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/screen/cp437.h"

namespace qx::platform {

std::string screenPicture(const Console& console, std::string_view reason) {
  std::string out = "--- ";
  out += reason;
  out += " ---\n";
  const Page& page = console.page(console.visiblePage());
  std::string row;
  for (int r = 0; r < kRows; ++r) {
    row.clear();
    for (int c = 0; c < kCols; ++c) row += static_cast<char>(page.cells[r * kCols + c].ch);
    // Code 0 shows as a blank, so it is trimmed like one.
    std::size_t end = row.find_last_not_of(std::string_view(" \0", 2));
    // A blank row has no last character to keep and becomes an empty line, so a picture always has
    // 25 rows.
    row.erase(end == std::string::npos ? 0 : end + 1);
    out += cp437ToUtf8(row, false);
    out += '\n';
  }
  return out;
}

ScreenLog::ScreenLog(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {
  if (!file_)
    throw std::runtime_error("cannot open the screen log " + path + ": " + std::strerror(errno));
}

ScreenLog::~ScreenLog() {
  if (file_) std::fclose(file_);
}

void ScreenLog::picture(std::string_view reason) {
  if (!console_) return;
  std::string text = screenPicture(*console_, reason);
  if (readerGone_) return;
  // Cleared so that an EPIPE left by an earlier call isn't taken for this write's; buffered text
  // may fail only at the flush.
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);  // the log is read while the program waits, or after it was killed
  if (std::ferror(file_) && errno == EPIPE) {
    readerGone_ = true;
    std::fputs("qxref: the screen log's reader went away; no more pictures are written\n", stderr);
  }
}

}  // namespace qx::platform
