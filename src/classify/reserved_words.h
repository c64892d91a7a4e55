#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The language's own vocabulary, which the cross-reference leaves out. Keys are upper case;
// a key matches the whole word only (type suffixes included); a trailing "()" of the word is
// ignored. Each key lies in the group of its first character (a letter, or the metastatement
// group for every other first character), so one lookup over both tables gives the same
// answers as a lookup within the word's group.
namespace qx::classify {

// clang-format off
// The classic statements, functions and operators, and 15 metastatement words.
inline constexpr std::array<std::string_view, 244> coreKeywords = {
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

// The newer keywords and 9 further metastatement words. "DEFDBL" is in both tables.
inline constexpr std::array<std::string_view, 78> extendedKeywords = {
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

inline constexpr size_t kLongestKeyword = 9;

// True when the word, upper-cased and without one trailing "()", is a key of either table.
bool isReservedWord(std::string_view word);

// The upper-case key (without "()", 1 to kLongestKeyword bytes) at `upper`, from which 16
// bytes may be read: the key is compared as two whole words, without a byte loop.
inline bool isReservedKey(const char* upper, size_t length);

namespace detail {

// Both tables in one open-addressing hash set, built at compile time: every word of every
// statement is looked up, so one probe of whole words beats a search through a group. A key
// is its first eight bytes as a little-endian word, its ninth byte and its length.
inline constexpr size_t kKeySlots = 1024;  // a power of two, about three times the keys

struct Key {
  std::uint64_t head = 0;
  unsigned char ninth = 0;
  unsigned char length = 0;  // 0: an empty slot
};

constexpr Key keyOf(std::string_view text) {
  Key key;
  for (size_t i = 0; i < text.size() && i < 8; ++i)
    key.head |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  key.ninth = text.size() > 8 ? static_cast<unsigned char>(text[8]) : 0;
  key.length = static_cast<unsigned char>(text.size());
  return key;
}

constexpr size_t slotOf(std::uint64_t head, unsigned char ninth, unsigned char length) {
  const std::uint64_t mixed =
      (head ^ (std::uint64_t{ninth} << 56 | length)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 54);  // the top ten bits
}
static_assert(kKeySlots == 1u << 10);

inline constexpr auto kKeywordSet = [] {
  std::array<Key, kKeySlots> slots{};
  auto insert = [&](std::string_view text) {
    const Key key = keyOf(text);
    size_t i = slotOf(key.head, key.ninth, key.length);
    while (slots[i].length != 0 && !(slots[i].head == key.head && slots[i].ninth == key.ninth &&
                                     slots[i].length == key.length))
      i = (i + 1) & (kKeySlots - 1);
    slots[i] = key;
  };
  for (std::string_view key : coreKeywords) insert(key);
  for (std::string_view key : extendedKeywords) insert(key);
  return slots;
}();

inline std::uint64_t littleEndianWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

}  // namespace detail

inline bool isReservedKey(const char* upper, size_t length) {
  const std::uint64_t word = detail::littleEndianWord(upper);
  const std::uint64_t head = length >= 8 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
  const unsigned char ninth = length > 8 ? static_cast<unsigned char>(upper[8]) : 0;
  const auto size = static_cast<unsigned char>(length);
  for (size_t i = detail::slotOf(head, ninth, size); detail::kKeywordSet[i].length != 0;
       i = (i + 1) & (detail::kKeySlots - 1)) {
    const detail::Key& slot = detail::kKeywordSet[i];
    if (slot.head == head && slot.ninth == ninth && slot.length == size) return true;
  }
  return false;
}

}  // namespace qx::classify
