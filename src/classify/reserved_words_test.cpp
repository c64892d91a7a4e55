#include "classify/reserved_words.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string_view>

namespace qx::classify {
namespace {

// The keys, written out here rather than taken from the tables: a key misspelt, lost or added
// there must show.
// clang-format off
constexpr std::string_view kCoreKeys[] = {
    // metastatement group
    "$ENDIF", "$COM1", "$COM2", "$DEBUG", "$ELSE", "$EVENT", "$IF", "$INLINE", "$LIST", "$OPTION",
    "$SEGMENT", "$SOUND", "$STACK", "$STATIC", "$INCLUDE",
    // A
    "ASC", "ABS", "ABSOLUTE", "AND", "APPEND", "AS", "AT", "ATN",
    // B
    "BASE", "BEEP", "BIN$", "BINARY", "BLOAD", "BSAVE",
    // C
    "CLEAR", "CLOSE", "CLS", "CALL", "CHDIR", "CASE", "CDBL", "CHR$", "CEIL", "CHAIN", "CINT",
    "CIRCLE", "CLNG", "COLOR", "COM", "COMMAND$", "COS", "CSNG", "CSRLIN", "CVD", "CVI", "CVL",
    "COMMON", "CVMS", "CVS", "CVMD",
    // D
    "DEF", "DATA", "DATE$", "DECR", "DEFDBL", "DEFINT", "DEFLNG", "DESEND", "DEFSNG", "DEFSTR",
    "DELAY", "DIM", "DO", "DRAW", "DYNAMIC",
    // E
    "ELSE", "ENVIRON", "ENVIRON$", "EOF", "EQV", "ELSEIF", "END", "ENDMEM", "EXIT", "ERADR",
    "ERASE", "ERDEV", "ERDEV$", "ERL", "ERR", "ERROR", "EXP", "EXP10", "EXP2",
    // F
    "FIELD", "FOR", "FILES", "FROM", "FIX", "FN", "FRE",
    // G
    "GET", "GET$", "GOSUB", "GOTO",
    // H
    "HEX$",
    // I
    "IMP", "INCR", "INP", "INPUT", "INTERRUPT", "INSTAT", "INLINE", "IF", "INKEY$", "INSTR",
    "INT", "INPUT$", "IOCTL", "IOCTL$",
    // K
    "KEY", "KILL",
    // L
    "LPRINT", "LEFT$", "LOOP", "LBOUND", "LCASE$", "LET", "LEN", "LINE", "LIST", "LOC", "LOCAL",
    "LOCATE", "LOF", "LOG", "LOG10", "LPOS", "LSET", "LOG2",
    // M
    "MEMSET", "MID$", "MKDIR", "MKD$", "MKI$", "MKL$", "MKMD$", "MKMS$", "MKS$", "MOD", "MTIMER",
    // N
    "NAME", "NEXT", "NOT",
    // O
    "OCT$", "OFF", "ON", "OPEN", "OPTION", "OR", "OUTPUT", "OUT",
    // P
    "PAINT", "PALETTE", "PEEK", "PEN", "PLAY", "PMAP", "POINT", "POKE", "POS", "PRESET", "PRINT",
    "PSET", "PUT", "PUT$",
    // R
    "RANDOM", "RANDOMIZE", "READ", "REG", "REM", "RESET", "RESTORE", "RESUME", "RETURN", "RIGHT$",
    "RMDIR", "RND", "RSET", "RUN",
    // S
    "SAVE", "SCREEN", "SEEK", "SEG", "SELECT", "SERVICE", "SGN", "SHARED", "SHELL", "SIN",
    "SOUND", "SPACE$", "SPC", "STATIC", "STEP", "STICK", "STOP", "STR$", "STRIG", "STRING$",
    "SUB", "SYSTEM", "SWAP", "SQR",
    // T
    "TAB", "TAN", "THEN", "TIME$", "TIMER", "TO", "TROFF", "TRON",
    // U
    "UNBOUND", "UCASE$", "UNTIL", "USING", "USR", "USR0", "USR1", "USR2", "USR3", "USR4", "USR5",
    "USR6", "USR7", "USR8", "USR9",
    // V
    "VAL", "VARPTR", "VARPTR$", "VARSEG", "VIEW",
    // W
    "WAIT", "WEND", "WHILE", "WIDTH", "WRITE", "WINDOW",
    // X
    "XOR",
};

constexpr std::string_view kExtendedKeys[] = {
    // metastatement group
    "$COM", "$DYNAMIC", "$COMPILE", "$FLOAT", "$CPU", "$ERROR", "$LINK", "$LIB", "$STRING",
    // A
    "ANY", "ARRAY", "ASCEND", "ASCII", "ATTRIB",
    // C
    "CBCD", "COLLATE", "CEXT", "CFIX", "CQUD", "CHDRIVE", "CURDIR$", "CVB", "CVE", "CVF", "CVQ",
    // D
    "DECLARE", "DEFBCD", "DIR$", "DEFFIX", "DEFFLX", "DEFEXT", "DEFDBL", "DEFQUD",
    // E
    "EXECUTE", "EXTERNAL", "EXTRACT$",
    // F
    "FILEATTR", "FREEFILE", "FUNCTION", "FIXDIGITS", "FLEXCHR$",
    // I
    "IN", "INSERT",
    // L
    "LTRIM$", "LOCK",
    // M
    "MAP", "MIN$", "MAX$", "MAX", "MAX%", "MKF$", "MIN%", "MIN", "MKQ$", "MKE$", "MKB$",
    // P
    "PEEK$", "PEEKI", "PEEKL", "POKE$", "POKEI", "POKEL", "PUBLIC",
    // R
    "REDIM", "REMOVE$", "REPEAT$", "REPLACE", "RTRIM$",
    // S
    "SCAN", "STRSEG", "STRPTR", "SORT",
    // T
    "TAGARRAY", "TALLY",
    // U
    "USING$", "UNLOCK",
    // V
    "VERIFY",
    // W
    "WITH",
};
// clang-format on

template <size_t N>
std::map<char, int> groupSizes(const std::array<std::string_view, N>& table) {
  std::map<char, int> sizes;
  for (std::string_view key : table) ++sizes[key[0] >= 'A' && key[0] <= 'Z' ? key[0] : '$'];
  return sizes;
}

TEST(ReservedWords, TablesHoldTheirKeysByGroup) {
  EXPECT_EQ(coreKeywords.size(), 244u);
  EXPECT_EQ(extendedKeywords.size(), 78u);
  std::map<char, int> core = {{'$', 15}, {'A', 8},  {'B', 6}, {'C', 26}, {'D', 15}, {'E', 19},
                              {'F', 7},  {'G', 4},  {'H', 1}, {'I', 14}, {'K', 2},  {'L', 18},
                              {'M', 11}, {'N', 3},  {'O', 8}, {'P', 14}, {'R', 14}, {'S', 24},
                              {'T', 8},  {'U', 15}, {'V', 5}, {'W', 6},  {'X', 1}};
  std::map<char, int> extended = {{'$', 9}, {'A', 5}, {'C', 11}, {'D', 8}, {'E', 3}, {'F', 5},
                                  {'I', 2}, {'L', 2}, {'M', 11}, {'P', 7}, {'R', 5}, {'S', 4},
                                  {'T', 2}, {'U', 2}, {'V', 1},  {'W', 1}};
  EXPECT_EQ(groupSizes(coreKeywords), core);
  EXPECT_EQ(groupSizes(extendedKeywords), extended);
}

TEST(ReservedWords, DropsWholeKeysOfEitherTable) {
  struct Case {
    std::string_view word;
    bool reserved;
  } cases[] = {
      {"left$", true},       {"Left$()", true},    {"LeftMargin", false},
      {"Max%", true},        {"Max&", false},      {"FnArea()", false},
      {"fn", true},          {"$INCLUDE", true},   {"$include \"A\"", false},
      {"%Limit", false},     {"9Lives", false},    {"DEFDBL", true},
      {"defdbl()", true},    {"$COM1", true},      {"$COM", true},
      {"$com2()", true},     {"TAGARRAY", true},   {"INTERRUPT", true},
      {"INTERRUPTS", false}, {"PRINT()()", false}, {"PRIN", false},
      {"PRINTX", false},     {"A$", false},        {"", false},
      {"Usr9", true},        {"XOR", true},        {"J", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isReservedWord(c.word), c.reserved) << c.word;
    EXPECT_EQ(dropReservedWord(c.word), c.reserved ? "" : std::string(c.word)) << c.word;
  }
}

TEST(ReservedWords, TablesHoldExactlyTheKeys) {
  using Keys = std::multiset<std::string_view>;
  EXPECT_EQ(Keys(coreKeywords.begin(), coreKeywords.end()),
            Keys(std::begin(kCoreKeys), std::end(kCoreKeys)));
  EXPECT_EQ(Keys(extendedKeywords.begin(), extendedKeywords.end()),
            Keys(std::begin(kExtendedKeys), std::end(kExtendedKeys)));
}

TEST(ReservedWords, EveryKeyIsFoundInAnyCase) {
  auto lower = [](std::string_view k) {
    std::string s(k);
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  for (std::string_view k : kCoreKeys) {
    EXPECT_TRUE(isReservedWord(k)) << k;
    EXPECT_TRUE(isReservedWord(lower(k) + "()")) << k;
  }
  for (std::string_view k : kExtendedKeys) {
    EXPECT_TRUE(isReservedWord(k)) << k;
    EXPECT_TRUE(isReservedWord(lower(k))) << k;
  }
}

}  // namespace
}  // namespace qx::classify
