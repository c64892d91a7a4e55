/*
 * Runs the two paper menus of the setup as loops that end with a confirmed value. Each pass
 * composes the menu on the drawing page, makes that page visible, reads an item, takes a typed
 * number where the item calls for one, and asks for confirmation; a bad key, a number out of range
 * or a No starts the pass again. Both leave through finish, which gives page 0 back. The length
 * menu also writes page.formFeedText, whose emptiness means that page format control is disabled.
 */
#include "setup/page_menus.h"

#include <array>
#include <limits>
#include <string_view>

#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "setup/dialog.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

constexpr int kHiddenPage = 2;
constexpr int kItemCount = 4;

struct WidthItem {
  std::string_view label;
  int width;  // 0: typed in
};

constexpr std::array<WidthItem, kItemCount> widthItems = {{
    {" Full 14 inch  Wide Paper     132 Char / Line", 132},
    {" Letter Paper (9.5 Inch Wide)  80 Char / Line", 80},
    {" 11 Inch Wide Paper            96 Char / Line", 96},
    {"             Other Paper Width", 0},
}};

struct LengthItem {
  std::string_view label;
  int sixLinesPerInch;  // the length at 6 lines per inch; 0: typed in or item 1's
};

constexpr std::array<LengthItem, kItemCount> lengthItems = {{
    {" LETTER  PAPER   11 Inch Long  ", 66},
    {" SHORT PAPER    8.5 Inch Long  ", 51},
    {"            OTHER PAPER SIZE", 0},
    {"    Disable Page Format Control", 0},
}};

// The four items of either menu, on rows 6 to 12.
void drawItems(session::Session& session, const std::array<std::string, kItemCount>& labels) {
  auto& con = session.host.console();
  for (int n = 1; n <= kItemCount; ++n) {
    con.locate(4 + 2 * n, 10);
    std::string item = " ";
    item += text::printedNumber(n);
    con.printLine(item + " : " + labels[n - 1]);
  }
}

// A chosen item number, or 0 to draw the menu anew.
int readItem(session::Session& session) {
  platform::Key key = session::readEchoedKey(session);
  // Enter and keys that are no item share the result 0: with four items, 5 gives 0 as a letter
  // does.
  if (session::isEnter(key)) return 0;
  int n = keyNumber(key);
  return n >= 1 && n <= kItemCount ? n : 0;
}

enum class Answer { yes, no };

// Repeats the question on a cleared row 22 until the key is Y, N or Enter, Enter counting as yes;
// a stray key does not redraw the menu.
Answer confirm(session::Session& session, const std::string& question) {
  auto& con = session.host.console();
  for (;;) {
    session::promptLine(session, 22, 0);
    con.print(question);
    session::flushKeyboard(session);
    platform::Key key = session::readEchoedKey(session);
    if (key == "N" || key == "n") return Answer::no;
    if (key == "Y" || key == "y" || session::isEnter(key)) return Answer::yes;
  }
}

// Clears the drawing page and makes page 0 active and visible again. The typed limits, 256 and
// 32767, keep a typed value within the 16-bit result.
std::int16_t finish(session::Session& session, int value) {
  session::flushKeyboard(session);
  endDrawing(session);
  return static_cast<std::int16_t>(value);
}

// Dividing by 6.0 keeps the fraction for the rounding: 51 lines at 8 per inch give 408 / 6 = 68,
// and 66 give 88.
int scaledLength(int sixLinesPerInch, int linesPerInch) {
  return static_cast<int>(text::roundHalfEven(linesPerInch * sixLinesPerInch / 6.0));
}

// A typed answer as a whole number, when it lies in [low, high].
bool typedNumberIn(const std::string& answer, int low, int high, int& number) {
  double v = text::val(answer);
  // Compared before rounding so that no huge value is ever turned into an integer.
  if (!(v > low - 1.0 && v < high + 1.0)) return false;
  // The first test lets fractions near the limits through, so the rounded value is tested again:
  // with low 1, 0.5 passes, rounds to 0 and is refused, while 256.5 with high 256 rounds to 256
  // and is taken.
  long long r = text::roundHalfEven(v);
  if (r < low || r > high) return false;
  number = static_cast<int>(r);
  return true;
}

}  // namespace

std::int16_t choosePageWidth(session::Session& session, std::string printerDevice,
                             bool monochromeDisplay) {
  auto& con = session.host.console();
  std::array<std::string, kItemCount> labels;
  for (int k = 0; k < kItemCount; ++k) labels[k] = std::string(widthItems[k].label);
  for (;;) {
    beginDrawing(session, monochromeDisplay, kHiddenPage);
    con.cls();
    writePrinterTitle(session, printerDevice);
    drawItems(session, labels);
    session::flushKeyboard(session);
    session::promptLine(session, 22, 0);
    con.print("ENTER PAPER NUMBER ");
    // On a display with a hidden page the menu appears here in one piece, since page 0 was visible
    // while it was drawn.
    con.setVisiblePage(drawingPage(monochromeDisplay, kHiddenPage));

    int item = readItem(session);
    if (item == 0) continue;
    int width = widthItems[item - 1].width;
    if (width == 0) {
      session::flushKeyboard(session);
      session::promptLine(session, 22, 0);
      if (!typedNumberIn(session::promptAnswer(session, "ENTER PRINTED PAGE WIDTH IN CHARS "), 1,
                         256, width))
        continue;
    }
    if (confirm(session, " Page Width = " + text::printedNumber(width) +
                             " Chars.  Is This Correct ? - Y('CR')/N  ") == Answer::no)
      continue;
    return finish(session, width);
  }
}

std::int16_t choosePageLength(session::Session& session, output::PageSettings& page,
                              std::string printerDevice, bool monochromeDisplay,
                              std::int16_t linesPerInch) {
  auto& con = session.host.console();
  auto& formFeedText = page.formFeedText;
  for (;;) {
    beginDrawing(session, monochromeDisplay, kHiddenPage);
    // Set on each pass, so a disabling that was answered with No does not survive into the next
    // choice.
    formFeedText.assign(1, kFormFeed);
    con.cls();
    writePrinterTitle(session, printerDevice);
    std::array<int, 2> scaled{};
    std::array<std::string, kItemCount> labels;
    for (int k = 0; k < kItemCount; ++k) {
      labels[k] = std::string(lengthItems[k].label);
      // Items 1 and 2 alone have a length of their own to scale and show.
      if (k < 2) {
        scaled[k] = scaledLength(lengthItems[k].sixLinesPerInch, linesPerInch);
        labels[k] += text::strNumber(scaled[k]) + "  lines/page";
      }
    }
    con.newline();
    drawItems(session, labels);
    session::promptLine(session, 22, 0);
    con.setVisiblePage(drawingPage(monochromeDisplay, kHiddenPage));
    con.print("ENTER PAPER NUMBER ");
    session::flushKeyboard(session);

    int item = readItem(session);
    if (item == 0) continue;
    int length = 0;
    switch (item) {
      case 3:
        con.locate(20, 1);
        con.printLine("Answer MUST be Based on  " + text::printedNumber(linesPerInch) +
                      "  lines/inch");
        session::flushKeyboard(session);
        session::promptLine(session, 22, 0);
        // No upper bound but the one a page length can hold.
        if (!typedNumberIn(session::promptAnswer(session, "ENTER FULL PAGE LENGTH IN LINES "), 1,
                           std::numeric_limits<std::int16_t>::max(), length))
          continue;
        break;
      case 4:
        // The empty text disables the control, yet a length is still returned: item 1's, 88 at 8
        // lines per inch.
        formFeedText.clear();
        length = scaled[0];
        break;
      default:
        length = scaled[item - 1];
        break;
    }
    // Item 4 is the one way to an empty text here, so the text picks the question.
    std::string question =
        formFeedText.empty()
            ? "Page format control disabled -  Is This CORRECT  Y('cr')/N "
            : "paperlength = " + text::printedNumber(length) + " Is This CORRECT  Y('cr')/N ";
    if (confirm(session, question) == Answer::no) continue;
    return finish(session, length);
  }
}

}  // namespace qx::setup
