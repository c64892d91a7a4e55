#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qx::platform {

// One step of a key script: a key to type, a text to wait for, or Control-Break.
struct ScriptStep {
  enum class Kind { key, wait, ctrlBreak };
  Kind kind = Kind::key;
  std::string text;  // the PC key (see keyboard.h), or the awaited text in code page 437

  bool operator==(const ScriptStep&) const = default;
};

struct ParsedKeyScript {
  std::vector<ScriptStep> steps;
  std::string error;  // empty when the script is well formed
};

// The --keys syntax: plain characters (UTF-8, taken to code page 437), a line end is Enter,
// names in braces case-insensitive ({Enter}, {F3}, {Wait:TEXT}, {{} ...).
ParsedKeyScript parseKeyScript(std::string_view text);

// Bytes as typed keys, for a standard input that is not a terminal: no brace names; a line
// end (CR LF, LF or CR) is Enter, code 3 is Control-Break. Input may come in pieces.
class RawKeyDecoder {
 public:
  void feed(std::string_view bytes, std::deque<ScriptStep>& out);
  void finish(std::deque<ScriptStep>& out);  // the end of the input

 private:
  void emit(std::string_view bytes, std::deque<ScriptStep>& out);
  std::string held_;  // an unfinished UTF-8 sequence
  bool afterCr_ = false;
};

// UTF-8 to code page 437: characters with a glyph there become that byte; bytes that are not
// valid UTF-8 are kept as they are; other characters become "?".
std::string utf8ToCp437(std::string_view text);
int cp437FromCodePoint(long codePoint);  // the byte, or '?' when code page 437 lacks it
// A host file name as DOS shows it: each character as its code-page-437 letter, in capitals
// where code page 437 has the capital ("café" is "CAFÉ"), "?" for the rest (and for bytes
// that are not UTF-8).
std::string hostNameInCp437(std::string_view hostName);

}  // namespace qx::platform
