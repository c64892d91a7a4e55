/*
 * Keeps the printer and page settings in a text file of twelve values: two header values, six
 * settings, four trailer values. Loading and saving convert between the settings and a list of
 * strings, and fieldFile moves that list from or to the disk. Values are known by position alone,
 * so both directions must keep the same order. Disk errors stay inside: a failed read yields empty
 * strings, which load as empty texts and zeros.
 */
#include "setup/setup_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "session/session.h"
#include "session/version.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

// Must match the slots loadSettings reads and the list saveSettings builds; adding a setting makes
// older files too short, and they then load as empty.
constexpr int kSettingCount = 6;
constexpr int kHeaderValues = 2;
// The tag, the mark, the date and the time. Reading counts them but does not check their content.
constexpr int kTrailerValues = 4;
constexpr char kFileMark[] = "QX-SETUP-01";
constexpr char kSettingsTag[] = "Printer Setup 1";

// Values end at a comma or the line end; a quoted one at its closing quote (what follows
// it up to the next comma is dropped). Blanks before a value are skipped; LF and TAB are
// never part of one.
void splitLine(const std::string& line, std::vector<std::string>& out) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    std::string value;
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') value += line[i++];
      while (i < n && line[i] != ',') ++i;
    } else {
      while (i < n && line[i] != ',') value += line[i++];
    }
    std::erase_if(value, [](char c) { return c == '\n' || c == '\t'; });
    // An empty line still adds one value, so an empty form feed text keeps its place in the count.
    out.push_back(std::move(value));
    // "lpt1:,x" stops at the comma the first time and at the end the second, giving two values.
    if (i >= n) return;
    ++i;  // the comma: another value follows, empty at the line end
  }
}

void readValues(session::Session& session, const std::string& path,
                std::vector<std::string>& slots) {
  // With six slots this is 2 + 6 + 4 = 12. Reading stops at the line that reaches it, so further
  // lines are ignored.
  const std::size_t wanted = kHeaderValues + slots.size() + kTrailerValues;
  std::vector<std::string> values;
  try {
    auto in = session.host.dos().openInput(path);
    std::string line;
    while (values.size() < wanted && in->readLine(line)) splitLine(line, values);
  } catch (const platform::DosError&) {
    // Values read before the error are dropped, so half a file is not taken for settings.
    values.clear();
  }
  if (values.size() < wanted) {
    for (auto& s : slots) s.clear();
    return;
  }
  for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = values[kHeaderValues + k];
}

void writeValues(session::Session& session, const std::string& path,
                 const std::vector<std::string>& slots, const std::string& tag) {
  // Declared outside the try so that the handler can still close a file whose write failed; it is
  // null when the open itself failed.
  std::unique_ptr<platform::OutputFile> out;
  try {
    out = session.host.dos().openReplacement(path);
    auto line = [&](const std::string& text) { out->write(text + "\r\n"); };
    line(path);
    line(std::string(session::kTitleText));
    for (const auto& s : slots) line(s);
    line(tag);
    line(kFileMark);
    line(session.host.clock().date());
    line(session.host.clock().time());
    out->close();
  } catch (const platform::DosError&) {
    if (out) {
      try {
        out->close();
      } catch (const platform::DosError&) {
      }
    }
  }
}

// The whole part of the number the text begins with; 0 when there is none or it does not fit.
std::int16_t wholeNumber(const std::string& text) {
  double v = std::trunc(text::val(text));
  // Checked before the cast, because converting a double outside the target's range is undefined.
  // "66.9" gives 66, "8x" gives 8, "99999" gives 0.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    return 0;
  return static_cast<std::int16_t>(v);
}

}  // namespace

void fieldFile(session::Session& session, const std::string& path, FieldOp op,
               std::vector<std::string>& slots, const std::string& tag) {
  if (op == FieldOp::write) {
    writeValues(session, path, slots, tag);
    return;
  }
  // An empty path leaves the slots as they were, unlike a failed read, which empties them.
  if (path.empty()) return;
  readValues(session, path, slots);
}

void loadSettings(session::Session& session, SetupState& settings, output::PageSettings& page,
                  const std::string& setupFilePath) {
  std::vector<std::string> slots(kSettingCount);
  fieldFile(session, setupFilePath, FieldOp::read, slots);
  settings.printerDevice = slots[0];
  settings.pageLength = wholeNumber(slots[1]);
  page.layoutWidth = wholeNumber(slots[2]);
  settings.linesPerInch = wholeNumber(slots[3]);
  settings.otherLinesPerInch = wholeNumber(slots[4]);
  page.formFeedText = slots[5];
}

void saveSettings(session::Session& session, const SetupState& settings,
                  const output::PageSettings& page, const std::string& setupFilePath) {
  // The order here is the file's order and must agree with the indexes in loadSettings. Positive
  // numbers are written with a leading blank, as in " 88", which the reader skips.
  std::vector<std::string> slots = {
      settings.printerDevice,
      text::strNumber(settings.pageLength),
      text::strNumber(page.layoutWidth),
      text::strNumber(settings.linesPerInch),
      text::strNumber(settings.otherLinesPerInch),
      page.formFeedText,
  };
  fieldFile(session, setupFilePath, FieldOp::write, slots, kSettingsTag);
}

}  // namespace qx::setup
