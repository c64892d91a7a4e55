#pragma once

#include <string_view>

// For tests: the language's keys, written out here rather than taken from the product's
// tables, so that a key misspelt, lost or added there shows.
namespace qx::classify::testing {

// clang-format off
inline constexpr std::string_view kCoreKeys[] = {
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

inline constexpr std::string_view kExtendedKeys[] = {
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

}  // namespace qx::classify::testing
