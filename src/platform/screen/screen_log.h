#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/screen/console.h"

namespace qx::platform {

// Text pictures of the visible page, appended to a file: a "--- reason ---" line, then the
// 25 rows, each right-trimmed, in UTF-8. Nothing in a picture depends on the time.
class ScreenLog {
 public:
  // Opens `path` for appending; throws std::runtime_error when it cannot.
  explicit ScreenLog(const std::string& path);
  ~ScreenLog();
  ScreenLog(const ScreenLog&) = delete;
  ScreenLog& operator=(const ScreenLog&) = delete;

  void attach(const Console& console) { console_ = &console; }
  void picture(std::string_view reason);

 private:
  std::FILE* file_ = nullptr;
  bool readerGone_ = false;  // a pipe whose reader went away: noted once, then left alone
  const Console* console_ = nullptr;
};

// The picture itself, without the file.
std::string screenPicture(const Console& console, std::string_view reason);

}  // namespace qx::platform
