#include "setup/dialog.h"

#include "control/pause.h"
#include "control/run_context.h"
#include "text/basic_text.h"

namespace qx::setup {

int drawingPage(bool monochromeDisplay, int hiddenPage) {
  return monochromeDisplay ? 0 : hiddenPage;
}

void beginDrawing(RunContext& ctx, bool monochromeDisplay, int hiddenPage) {
  ctx.host.console().setPages(drawingPage(monochromeDisplay, hiddenPage), 0);
}

void endDrawing(RunContext& ctx) {
  auto& con = ctx.host.console();
  con.cls();
  con.setPages(0, 0);
}

int centredColumn(int length) { return static_cast<int>(text::roundHalfEven((80 - length) / 2.0)); }

void writePrinterTitle(RunContext& ctx, std::string_view device) {
  constexpr std::size_t kShown = 58;
  if (device.size() > kShown) device = device.substr(device.size() - kShown);
  std::string title = "Selected Printer : " + std::string(device);
  auto& con = ctx.host.console();
  con.locate(2, centredColumn(static_cast<int>(title.size())));
  con.printLine(title);
}

platform::Key readEchoedKey(RunContext& ctx) {
  platform::Key key = control::promptKey(ctx);
  ctx.host.console().printLine(key);
  return key;
}

int keyNumber(const platform::Key& key) {
  // One key is at most one digit, so the rounding never meets a large value.
  return static_cast<int>(text::roundHalfEven(text::val(key)));
}

bool isEnter(const platform::Key& key) {
  return key.size() == 1 && key[0] == platform::kEnter;
}

void closeOutputChannel(RunContext& ctx) {
  auto& channel = ctx.setup.outputChannel;
  if (!channel) return;
  try {
    channel->close();
  } catch (const platform::DosError&) {
    // A device that will not close is given up; it is reopened afresh.
  }
  channel.reset();
}

}  // namespace qx::setup
