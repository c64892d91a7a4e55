/*
 * Turns code page 437 bytes into page text, ids and file names. One appendText copies runs of
 * plain bytes and sends the others through appendSpecial, while its Measure twin only counts. The
 * two must agree byte for byte, so a changed escape in one needs the same change in the other.
 */
#include "html/html_text.h"

#include <array>
#include <string>

#include "platform/screen/cp437.h"

namespace qx::html {

namespace {

// 0x7F is not plain, because it is shown as a glyph.
constexpr bool isPlainByte(unsigned char b) {
  return b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
}
// The same for every byte, looked up: appendText asks it of every byte of every page.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 0; b < 256; ++b) plain[b] = isPlainByte(static_cast<unsigned char>(b));
  return plain;
}();
bool isPlain(unsigned char b) { return kPlain[b]; }

// Markup's own characters as entities, a TAB as itself, the rest (control codes and the
// bytes above 127) as their glyphs: rare enough in a source to take the slow road.
void appendSpecial(std::string& out, char ch) {
  switch (ch) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    case '\t': out += '\t'; return;
    default: out += platform::cp437ToUtf8(std::string_view(&ch, 1), false);
  }
}

bool isAlnum(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

void appendText(std::string& out, std::string_view cp437) {
  // Plain bytes are copied a run at a time. For "a<b" the '<' at 1 flushes "a", its entity
  // follows, runStart becomes 2 and the last append adds "b".
  size_t runStart = 0;
  for (size_t i = 0; i < cp437.size(); ++i) {
    // A plain char may be signed, and a byte above 127 would then index the table below zero.
    const auto b = static_cast<unsigned char>(cp437[i]);
    if (isPlain(b)) continue;
    out.append(cp437.data() + runStart, i - runStart);
    appendSpecial(out, cp437[i]);
    runStart = i + 1;
  }
  out.append(cp437.data() + runStart, cp437.size() - runStart);
}

void appendText(Measure& out, std::string_view cp437) {
  // Every byte is counted once here, so the cases add only the excess: "&amp;" is five bytes,
  // hence 4 more.
  std::size_t size = cp437.size();
  for (char ch : cp437) {
    const auto b = static_cast<unsigned char>(ch);
    if (isPlain(b)) continue;
    switch (ch) {
      case '&': size += 4; break;
      case '<':
      case '>': size += 3; break;
      case '"': size += 5; break;
      case '\'': size += 4; break;
      case '\t': break;
      default: {
        const char32_t glyph = platform::cp437Glyph(b);
        // The UTF-8 length less the byte already counted: U+00E9 takes two bytes and adds 1,
        // U+263A takes three and adds 2.
        size += glyph < 0x80 ? 0 : glyph < 0x800 ? 1 : 2;
      }
    }
  }
  out.size += size;
}

void appendIdPart(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    if (isAlnum(b)) {
      out += ch;
    } else {
      // '_' comes this way too, which keeps ids distinct. '$' is 0x24 and gives "_24".
      out += '_';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
}

std::string safeFileName(std::string_view dosName) {
  std::string out;
  for (char ch : dosName) {
    const auto b = static_cast<unsigned char>(ch);
    // Unlike ids, different names can meet here: "A&B" and "A<B" both become "A_B".
    out += (isAlnum(b) || ch == '.' || ch == '-') ? ch : '_';
  }
  // The empty test guards front(). The added '_' keeps a result from being empty or starting with
  // a dot.
  if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
  return out;
}

}  // namespace qx::html
