#include "setup/setup_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "control/run_context.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

constexpr int kSettingCount = 6;
constexpr int kHeaderValues = 2;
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
    out.push_back(std::move(value));
    if (i >= n) return;
    ++i;  // the comma: another value follows, empty at the line end
  }
}

void readValues(RunContext& ctx, const std::string& path, std::vector<std::string>& slots) {
  const std::size_t wanted = kHeaderValues + slots.size() + kTrailerValues;
  std::vector<std::string> values;
  try {
    auto in = ctx.host.dos().openInput(path);
    std::string line;
    while (values.size() < wanted && in->readLine(line)) splitLine(line, values);
  } catch (const platform::DosError&) {
    values.clear();
  }
  if (values.size() < wanted) {
    for (auto& s : slots) s.clear();
    return;
  }
  for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = values[kHeaderValues + k];
}

void writeValues(RunContext& ctx, const std::string& path, const std::vector<std::string>& slots,
                 const std::string& tag) {
  std::unique_ptr<platform::OutputFile> out;
  try {
    out = ctx.host.dos().openReplacement(path);
    auto line = [&](const std::string& text) { out->write(text + "\r\n"); };
    line(path);
    line(ctx.control.titleText);
    for (const auto& s : slots) line(s);
    line(tag);
    line(kFileMark);
    line(ctx.host.clock().date());
    line(ctx.host.clock().time());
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
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    return 0;
  return static_cast<std::int16_t>(v);
}

}  // namespace

void fieldFile(RunContext& ctx, const std::string& path, FieldOp op,
               std::vector<std::string>& slots, const std::string& tag) {
  if (op == FieldOp::write) {
    writeValues(ctx, path, slots, tag);
    return;
  }
  if (path.empty()) return;
  readValues(ctx, path, slots);
}

void loadSettings(RunContext& ctx, const std::string& setupFilePath) {
  std::vector<std::string> slots(kSettingCount);
  fieldFile(ctx, setupFilePath, FieldOp::read, slots);
  auto& s = ctx.setup;
  s.printerDevice = slots[0];
  s.pageLength = wholeNumber(slots[1]);
  s.layoutWidth = wholeNumber(slots[2]);
  s.linesPerInch = wholeNumber(slots[3]);
  s.otherLinesPerInch = wholeNumber(slots[4]);
  s.formFeedText = slots[5];
}

void saveSettings(RunContext& ctx, const std::string& setupFilePath) {
  const auto& s = ctx.setup;
  std::vector<std::string> slots = {
      s.printerDevice,
      text::strNumber(s.pageLength),
      text::strNumber(s.layoutWidth),
      text::strNumber(s.linesPerInch),
      text::strNumber(s.otherLinesPerInch),
      s.formFeedText,
  };
  fieldFile(ctx, setupFilePath, FieldOp::write, slots, kSettingsTag);
}

}  // namespace qx::setup
