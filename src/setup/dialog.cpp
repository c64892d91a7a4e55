#include "setup/dialog.h"

#include "session/session.h"
#include "text/basic_text.h"

namespace qx::setup {

int drawingPage(bool monochromeDisplay, int hiddenPage) {
  return monochromeDisplay ? 0 : hiddenPage;
}

void beginDrawing(session::Session& session, bool monochromeDisplay, int hiddenPage) {
  session.host.console().setPages(drawingPage(monochromeDisplay, hiddenPage), 0);
}

void endDrawing(session::Session& session) {
  auto& con = session.host.console();
  con.cls();
  con.setPages(0, 0);
}

int centredColumn(int length) { return static_cast<int>(text::roundHalfEven((80 - length) / 2.0)); }

void writePrinterTitle(session::Session& session, std::string_view device) {
  constexpr std::size_t kShown = 58;
  if (device.size() > kShown) device = device.substr(device.size() - kShown);
  std::string title = "Selected Printer : " + std::string(device);
  auto& con = session.host.console();
  con.locate(2, centredColumn(static_cast<int>(title.size())));
  con.printLine(title);
}

int keyNumber(const platform::Key& key) {
  // One key is at most one digit, so the rounding never meets a large value.
  return static_cast<int>(text::roundHalfEven(text::val(key)));
}

void closeOutputChannel(output::OutputState& output) {
  auto& channel = output.channel;
  if (!channel) return;
  try {
    channel->close();
  } catch (const platform::DosError&) {
    // A device that will not close is given up; it is reopened afresh.
  }
  channel.reset();
}

}  // namespace qx::setup
