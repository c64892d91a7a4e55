/*
 * Shows the opening banner and checks for a monochrome display, both through the session's
 * console. The banner is written to its page first, that page is then made visible for a pause,
 * and the console goes back to page 0. The display check leaves its answer in the session, after a
 * warning when the adapter is monochrome.
 */
#include "control/banner.h"

#include <array>
#include <string>

#include "session/session.h"

namespace qx::control {

namespace {

constexpr int kMonochromeMode = 7;
constexpr int kBannerSlots = 14;
constexpr int kTitleSlot = 3;
constexpr int kVersionSlot = 4;

constexpr std::array<std::string_view, 4> keyHelpLines{
    "         To Stop (pause) This Program Press The    : Scroll Lock   Key",
    "                       Or The                      : Escape        Key",
    "",
    "          The Control Break Key Will Stop the Program And Exit To DOS",
};

constexpr std::array<std::string_view, 3> monochromeWarning{
    "Active Display is Monochrome Display Adaptor.",
    "    this program Needs a CGA to operate :",
    "  program  may not Function on this system",
};

}  // namespace

void showBanner(session::Session& session, std::string_view title, std::string_view versionDate,
                std::string_view version) {
  auto& con = session.host.console();
  // A monochrome adapter has one page only: draw where the user looks.
  const int drawPage = con.videoMode() == kMonochromeMode ? 0 : 2;
  con.setActivePage(drawPage);
  con.cls();

  // One element more than kBannerSlots lets slots be numbered from 1; element 0 is not printed.
  // Slots left empty still print a line, which spaces the title and version down the screen.
  std::array<std::string, kBannerSlots + 1> slots{};
  slots[kTitleSlot] = std::string(title);
  slots[kVersionSlot] = "Version " + std::string(version) + "   " + std::string(versionDate);
  for (int slot = 1; slot <= kBannerSlots; ++slot) {
    const std::string& text = slots[slot];
    // Centres the text on 80 columns: 30 characters start at (80 - 30) / 2 = 25. A text longer
    // than 80 would give a negative column.
    if (!text.empty()) con.locate(0, (80 - static_cast<int>(text.size())) / 2);
    con.printLine(text);
  }

  con.locate(20, 1);
  for (std::string_view line : keyHelpLines) con.printLine(line);

  con.setVisiblePage(drawPage);
  session.host.sleep(4);
  // Clears the banner's page while it is still the active one, before the return to page 0.
  con.cls();
  con.setPages(0, 0);
}

void checkDisplay(session::Session& session) {
  auto& con = session.host.console();
  if (con.videoMode() != kMonochromeMode) {
    // Set on both paths, so a repeated check replaces an earlier answer.
    session.monochromeDisplay = false;
    return;
  }
  con.setPages(0, 0);
  con.cls();
  con.locate(10, 5);
  for (std::string_view line : monochromeWarning) con.printLine(line);
  session.host.sleep(6);
  session.monochromeDisplay = true;
}

}  // namespace qx::control
