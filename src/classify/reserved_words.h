#pragma once

#include <array>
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
// "" for a reserved word, otherwise the word as written.
std::string dropReservedWord(std::string_view word);

// The upper-case key (without "()", 1 to kLongestKeyword bytes) at `upper`, from which 16
// bytes may be read: the key is compared as two whole words, without a byte loop.
bool isReservedKey(const char* upper, size_t length);

}  // namespace qx::classify
