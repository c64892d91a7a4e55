/*
 * Binds the finder's screen, keyboard and error-screen calls to the host held by a RunContext.
 * Screen calls go to the console reference taken at construction, key and line input goes to the
 * host itself, and errors go to the program's error screen with the same context. The adapter
 * lives on the stack for one run and owns neither object.
 */
#include "control/error_screen.h"
#include "control/run_context.h"
#include "filesel/file_finder.h"
#include "filesel/finder_io.h"

namespace qx::filesel {

namespace {

// The finder on the host's console and keyboard, with the program's error screen.
class HostFinderIo final : public FinderIo {
 public:
  explicit HostFinderIo(RunContext& ctx) : ctx_(ctx), con_(ctx.host.console()) {}

  void setActivePage(int page) override { con_.setActivePage(page); }
  void setVisiblePage(int page) override { con_.setVisiblePage(page); }
  void color(int fg, int bg) override { con_.color(fg, bg); }
  void cls() override { con_.cls(); }
  void locate(int row, int col) override { con_.locate(row, col); }
  int cursorRow() override { return con_.cursorRow(); }
  void print(std::string_view text) override { con_.print(text); }
  void newline() override { con_.newline(); }
  std::uint8_t charAt(int row, int col) override { return con_.charAt(row, col); }
  void bell() override { con_.bell(); }
  platform::Key waitKey() override { return ctx_.host.waitKey(); }
  std::string inputLine(std::string_view prompt) override { return ctx_.host.inputLine(prompt); }
  int showErrorScreen(const platform::DosError& error) override {
    return control::showErrorScreen(ctx_, error);
  }

 private:
  RunContext& ctx_;
  // Taken once at construction, so the host has to keep this console alive for the whole run.
  platform::Console& con_;
};

}  // namespace

std::string runFileFinder(RunContext& ctx) {
  HostFinderIo io(ctx);
  return runFileFinder(ctx, io);
}

}  // namespace qx::filesel
