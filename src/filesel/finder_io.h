#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/keyboard.h"

namespace qx::filesel {

// What the finder needs of the PC besides DOS: the console, the keyboard and the error
// screen. The host form forwards to RunContext's host; tests drive a screen of their own.
class FinderIo {
 public:
  virtual ~FinderIo() = default;
  virtual void setActivePage(int page) = 0;
  virtual void setVisiblePage(int page) = 0;
  virtual void color(int fg, int bg) = 0;
  virtual void cls() = 0;
  virtual void locate(int row, int col) = 0;
  virtual int cursorRow() = 0;
  virtual void print(std::string_view text) = 0;
  virtual void newline() = 0;
  virtual std::uint8_t charAt(int row, int col) = 0;  // of the active page
  virtual void bell() = 0;
  virtual platform::Key waitKey() = 0;
  virtual std::string inputLine(std::string_view prompt) = 0;
  virtual int showErrorScreen(const platform::DosError& error) = 0;

  void printLine(std::string_view text) {
    print(text);
    newline();
  }
  void printAt(int row, int col, std::string_view text) {
    locate(row, col);
    printLine(text);
  }
};

}  // namespace qx::filesel
