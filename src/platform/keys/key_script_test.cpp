/*
 * Pins down the key script syntax, the decoding of piped bytes and the DOS spelling of host file
 * names. Expected values are written as code page 437 bytes, so the tests also cover the
 * conversion from UTF-8. The script tests compare complete step lists, which catches a wrong order
 * as well as a wrong key.
 */
#include "platform/keys/key_script.h"

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"

namespace qx::platform {
namespace {

using Kind = ScriptStep::Kind;

ScriptStep k(std::string key) { return {Kind::key, std::move(key)}; }
ScriptStep wait(std::string text) { return {Kind::wait, std::move(text)}; }

TEST(KeyScript, ParsesPlainKeysNamesAndWaits) {
  struct Case {
    std::string script;
    std::vector<ScriptStep> steps;
  };
  // In "{{}}" the first three characters stand for one brace, and the last is then a plain key.
  const Case cases[] = {
      {"ab", {k("a"), k("b")}},
      {"y\nn\r\nx\r", {k("y"), k("\r"), k("n"), k("\r"), k("x"), k("\r")}},
      {"{Enter}{ESC}{esc}", {k("\r"), k("\x1b"), k("\x1b")}},
      {"{ScrollLock}{Up}{Down}{Left}{Right}",
       {k(extendedKey(70)), k(extendedKey(72)), k(extendedKey(80)), k(extendedKey(75)),
        k(extendedKey(77))}},
      {"{End}{Insert}{Home}{PgUp}{PgDn}",
       {k(extendedKey(79)), k(extendedKey(82)), k(extendedKey(71)), k(extendedKey(73)),
        k(extendedKey(81))}},
      {"{Backspace}{Tab}{F1}{f10}", {k("\b"), k("\t"), k(extendedKey(59)), k(extendedKey(68))}},
      {"{{}}", {k("{"), k("}")}},
      {"{Wait:TESTING LINE #  50 }{Esc}c", {wait("TESTING LINE #  50 "), k("\x1b"), k("c")}},
      {"{wait:Ab}", {wait("Ab")}},
      {"{Ctrl-Break}", {{Kind::ctrlBreak, ""}}},
      {"\xc3\xa9\xe2\x94\x80", {k("\x82"), k("\xc4")}},  // é and ─ in code page 437
      {"{Wait:\xe2\x94\x80}", {wait("\xc4")}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ParsedKeyScript p = parseKeyScript(c.script);
    EXPECT_EQ(p.error, "") << c.script;
    EXPECT_EQ(p.steps, c.steps) << c.script;
  }
}

TEST(KeyScript, RejectsUnknownNamesAndOpenBraces) {
  EXPECT_NE(parseKeyScript("{Foo}").error.find("{Foo}"), std::string::npos);
  EXPECT_NE(parseKeyScript("ab{Enter").error, "");
  // Without its colon and closing brace this fails as an open brace, not as a wait.
  EXPECT_NE(parseKeyScript("{Wait").error, "");
}

TEST(KeyScript, RawBytesAreKeysAcrossPieces) {
  // The first LF is dropped because the CR before it ended the previous piece. C3 is held until A9
  // completes it as byte 0x82. The last LF follows code 3, not a CR, so it is an Enter of its own.
  // FF can't start a sequence and goes out at once, which leaves nothing for finish to add.
  RawKeyDecoder d;
  std::deque<ScriptStep> out;
  d.feed("y\r", out);
  d.feed("\n{x}\xc3", out);  // CR LF split; a UTF-8 character split
  d.feed("\xa9\x03", out);
  d.feed("\n\xff", out);
  d.finish(out);
  std::deque<ScriptStep> want = {
      k("y"),  k("\r"),  k("{"), k("x"), k("}"), k("\x82"), {Kind::ctrlBreak, ""},
      k("\r"), k("\xff")};
  EXPECT_EQ(out, want);
}

TEST(HostNameInCp437, LettersOfCodePage437InCapitalsAndQuestionMarksForTheRest) {
  // Some literals are split in two because a hex escape would otherwise take in the following
  // letters that are hex digits, such as the B of BAS.
  const std::pair<const char*, const char*> cases[] = {
      {"demo.bas", "DEMO.BAS"},
      {"caf\u00e9.bas", "CAF\x90" ".BAS"},            // É has a capital in code page 437
      {"\u00e2me.bas", "\x83" "ME.BAS"},              // â has none: the small letter stays
      {"\u00c7a.\u00fc", "\x80" "A.\x9a"},        // Ç as it is, ü to Ü
      {"\u65e5\u672c.bas", "??.BAS"},              // no letter in code page 437
      {"bad\xff" ".bas", "BAD?.BAS"},                // not UTF-8
  };
  for (auto [host, dos] : cases) EXPECT_EQ(hostNameInCp437(host), dos) << host;
}

}  // namespace
}  // namespace qx::platform
