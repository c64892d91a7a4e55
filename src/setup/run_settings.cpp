#include "setup/run_settings.h"

#include "setup/dialog.h"
#include "setup/printer_menu.h"
#include "setup/setup_screen.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {
// The page menu's first item, letter paper, at 6 lines per inch.
constexpr int kLetterLength = 66;
}  // namespace

void applyRunSettings(session::Session& session, const session::RunRequests& requests,
                      SetupState& settings, output::PageSettings& page) {
  if (requests.printerChoice)
    settings.printerDevice = std::string(printerTable[*requests.printerChoice - 1].device);
  if (requests.linesPerInch && *requests.linesPerInch != settings.linesPerInch) {
    // Key 4 changes to the other spacing: that is the one asked for.
    settings.otherLinesPerInch = static_cast<std::int16_t>(*requests.linesPerInch);
    switchLinesPerInch(session, settings);
  }
  if (requests.width) page.layoutWidth = static_cast<std::int16_t>(*requests.width);
  if (requests.length) {
    if (*requests.length == 0) {
      // As the menu's "Disable Page Format Control": the letter length at this spacing.
      page.formFeedText.clear();
      settings.pageLength = static_cast<std::int16_t>(
          text::roundHalfEven(settings.linesPerInch * kLetterLength / 6.0));
    } else {
      page.formFeedText.assign(1, kFormFeed);
      settings.pageLength = static_cast<std::int16_t>(*requests.length);
    }
  }
}

}  // namespace qx::setup
