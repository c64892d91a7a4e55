/*
 * Turns text into the steps a scripted keyboard plays, and converts UTF-8 to code page 437 on the
 * way. parseKeyScript handles the brace syntax of a complete script, while RawKeyDecoder takes
 * piped bytes in pieces and keeps state between them. Both collect plain characters and convert
 * them in a batch, which must be flushed before any other step is added, or the keys would come
 * out of order. The conversions share one UTF-8 decoder, which reports a bad byte and moves on by
 * one.
 */
#include "platform/keys/key_script.h"

#include <array>

#include "platform/keys/keyboard.h"
#include "platform/screen/cp437.h"

namespace qx::platform {

namespace {

struct NamedKey {
  std::string_view name;  // lower case
  int code;               // the byte, or 256 + scan code for an extended key
};

// Lies above every byte value, so one int can hold a plain key or a scan code: F1 is 256 + 59 =
// 315.
constexpr int kExt = 256;
constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"enter", kEnter},
    {"esc", kEsc},
    {"scrolllock", kExt + kScanScrollLock},
    {"up", kExt + kScanUp},
    {"down", kExt + kScanDown},
    {"left", kExt + kScanLeft},
    {"right", kExt + kScanRight},
    {"end", kExt + kScanEnd},
    {"insert", kExt + kScanInsert},
    {"home", kExt + 71},
    {"pgup", kExt + 73},
    {"pgdn", kExt + 81},
    {"backspace", kBackspace},
    {"tab", 9},
    {"f1", kExt + 59},
    {"f2", kExt + 60},
    {"f3", kExt + 61},
    {"f4", kExt + 62},
    {"f5", kExt + 63},
    {"f6", kExt + 64},
    {"f7", kExt + 65},
    {"f8", kExt + 66},
    {"f9", kExt + 67},
    {"f10", kExt + 68},
}};

ScriptStep keyStep(std::string key) { return {ScriptStep::Kind::key, std::move(key)}; }
ScriptStep byteStep(char c) { return keyStep(std::string(1, c)); }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Length of the UTF-8 sequence that `lead` starts (0: not a lead byte).
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass the last Unicode code
  // point, so both count as invalid.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one character at `i`; -1 (and one byte consumed) when it is not valid UTF-8.
long decodeOne(std::string_view s, std::size_t& i) {
  auto lead = static_cast<unsigned char>(s[i]);
  int len = sequenceLength(lead);
  if (len == 1) {
    ++i;
    return lead;
  }
  if (len == 0 || i + len > s.size()) {
    ++i;
    return -1;
  }
  // The mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 that gives 3, then 3 * 64 + 0x29 = 0xE9.
  long cp = lead & (0x3F >> (len - 1));
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    // Only the lead is consumed, so a valid character right after a broken sequence is still
    // decoded.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

int cp437FromCodePoint(long cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // ASCII has been answered above, so only the upper half needs the search.
  for (int b = 128; b < 256; ++b)
    if (static_cast<long>(cp437Glyph(static_cast<unsigned char>(b))) == cp) return b;
  return '?';
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    long cp = decodeOne(text, i);
    out += cp < 0 ? text[start] : static_cast<char>(cp437FromCodePoint(cp));
  }
  return out;
}

std::string hostNameInCp437(std::string_view hostName) {
  std::string out;
  out.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size();) {
    long cp = decodeOne(hostName, i);
    // A negative result from the decoder passes both range tests untouched and becomes "?" below.
    if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
    // Latin-1's small letters lie 0x20 above their capitals (but for the division sign).
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7 && cp437FromCodePoint(cp - 0x20) != '?') cp -= 0x20;
    out += cp < 0 ? '?' : static_cast<char>(cp437FromCodePoint(cp));
  }
  return out;
}

// Stops at the first error; the steps gathered until then stay in the result, so callers must look
// at the error first.
ParsedKeyScript parseKeyScript(std::string_view text) {
  ParsedKeyScript result;
  auto& steps = result.steps;
  std::string plain;  // characters waiting to be converted to code page 437
  auto flushPlain = [&] {
    for (char c : utf8ToCp437(plain)) steps.push_back(byteStep(c));
    plain.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      flushPlain();
      // Skips the LF of a CR LF pair, which would otherwise type a second Enter.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      steps.push_back(byteStep(kEnter));
      continue;
    }
    if (c != '{') {
      plain += c;
      continue;
    }
    flushPlain();
    // Must come before the search for "}", which would otherwise read this as a key named "{".
    if (text.substr(i, 3) == "{{}") {
      steps.push_back(byteStep('{'));
      i += 2;
      continue;
    }
    std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      // The position is 1-based and counts bytes, so a two-byte character before it counts twice.
      result.error = "key script: \"{\" without \"}\" at character " + std::to_string(i + 1);
      return result;
    }
    std::string_view inner = text.substr(i + 1, close - i - 1);
    std::string name = lowerAscii(inner);
    i = close;
    // The name is matched in lower case, but the awaited text is cut from the original spelling,
    // since its case matters. It can't contain "}", which ends the braces.
    if (name.starts_with("wait:")) {
      steps.push_back({ScriptStep::Kind::wait, utf8ToCp437(inner.substr(5))});
      continue;
    }
    if (name == "ctrl-break") {
      steps.push_back({ScriptStep::Kind::ctrlBreak, {}});
      continue;
    }
    bool found = false;
    for (const NamedKey& k : kNamedKeys) {
      if (k.name != name) continue;
      steps.push_back(keyStep(k.code >= kExt ? extendedKey(k.code - kExt)
                                             : std::string(1, static_cast<char>(k.code))));
      found = true;
      break;
    }
    if (!found) {
      result.error = "key script: unknown key name {" + std::string(inner) + "}";
      return result;
    }
  }
  flushPlain();
  return result;
}

void RawKeyDecoder::emit(std::string_view bytes, std::deque<ScriptStep>& out) {
  std::string plain;
  auto flushPlain = [&] {
    for (char c : utf8ToCp437(plain)) out.push_back(byteStep(c));
    plain.clear();
  };
  for (char c : bytes) {
    // The flag outlives the call, so a CR at the end of one piece still swallows an LF that opens
    // the next.
    bool wasCr = afterCr_;
    afterCr_ = c == '\r';
    if (c == '\n' && wasCr) continue;  // the LF of CR LF
    if (c == '\r' || c == '\n') {
      flushPlain();
      out.push_back(byteStep(kEnter));
    } else if (c == 3) {
      flushPlain();
      out.push_back({ScriptStep::Kind::ctrlBreak, {}});
    } else {
      plain += c;
    }
  }
  flushPlain();
}

void RawKeyDecoder::feed(std::string_view bytes, std::deque<ScriptStep>& out) {
  held_.append(bytes);
  // Keep back an unfinished UTF-8 sequence at the end for the next piece.
  std::size_t keep = 0;
  // A sequence has at most four bytes, so an unfinished one has its lead among the last three.
  // With E2 94 at the end, 94 is passed over and E2 needs three bytes but has two, so both are
  // held. A complete E2 94 80 holds nothing back.
  for (std::size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
    auto b = static_cast<unsigned char>(held_[held_.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    int len = sequenceLength(b);
    if (len > static_cast<int>(back)) keep = back;
    break;
  }
  std::string ready = held_.substr(0, held_.size() - keep);
  held_.erase(0, held_.size() - keep);
  emit(ready, out);
}

// Bytes still held can't be completed any more; they go out as invalid UTF-8, which the conversion
// keeps as they are.
void RawKeyDecoder::finish(std::deque<ScriptStep>& out) {
  std::string rest;
  rest.swap(held_);
  emit(rest, out);
}

}  // namespace qx::platform
