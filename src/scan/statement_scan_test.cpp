#include "scan/statement_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "scan/basic_text.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;

Strings statementsOf(std::string_view line) {
  Strings out;
  StatementCursor cursor(line);
  for (std::string_view s; cursor.next(s);) out.emplace_back(s);
  return out;
}

TEST(StatementCursor, SplitsAtColonsOutsideLiterals) {
  struct Case {
    std::string_view line;
    Strings statements;
  } cases[] = {
      {"A = 1", {"A = 1"}},
      {"A = 1: B = 2", {"A = 1", " B = 2"}},
      {"A:: B", {"A", "", " B"}},
      {"A = 1:", {"A = 1:"}},  // a colon at the end stays
      {"A$ = \"x:y\": B", {"A$ = \"x:y\"", " B"}},
      {"PRINT \"a:b", {"PRINT \"a:b"}},               // never closed: the rest is one statement
      {"A: PRINT \"a:b\"", {"A", " PRINT \"a:b\""}},  // closed by the last character
      {"\"a\" : \"b\" : C", {"\"a\" ", " \"b\" ", " C"}},
      {":", {":"}},
  };
  for (const auto& c : cases) EXPECT_EQ(statementsOf(c.line), c.statements) << c.line;
}

// The words of a statement, read from a buffer padded with bytes that would be word bytes,
// so that a word that ran into the padding would show. Each word's upper-case copy must be
// written by the time the word is given.
Strings wordsOf(std::string_view statement) {
  std::string padded = std::string(statement) + std::string(WordCursor::kPadding, 'Q');
  std::string buffer;
  std::string upper(statement.size() + WordCursor::kPadding, '?');
  WordCursor cursor(std::string_view(padded).substr(0, statement.size()), buffer, upper.data());
  Strings out;
  for (std::string_view w; cursor.next(w);) {
    out.emplace_back(w);
    const std::string_view word =
        statement.substr(cursor.start(), w.size() - w.ends_with("()") * 2);
    EXPECT_EQ(upper.substr(cursor.start(), word.size()), toUpper(word)) << statement;
  }
  return out;
}

TEST(WordCursor, PunctuationMakesTheWords) {
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  struct Case {
    std::string statement;
    Strings words;
  } cases[] = {
      {"DIM A(10), B[5]", {"DIM", "A()", "10", "B()", "5"}},
      {"A (1)", {"A", "1"}},  // an opening with no word before it makes none
      {"A()", {"A()"}},
      {"F(A(B))", {"F()", "A()", "B"}},  // nested openings: no "()()"
      {"[)(", {}},
      {"((X", {"X"}},
      {"X#=Y@+Z!*W$-V%/U&", {"X", "Y", "Z!", "W$", "V%", "U&"}},
      {"a;b<c>d?e\\f^g_h`i{j|k}l~m",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}},
      {"x = \" \xC4 \" 'c", {"x", "\"", "\xC4", "\"", "'c"}},
      {"", {}},
      {"  ,  ", {}},
      // words at and across the sixteen-byte steps
      {sixteen, {sixteen}},
      {sixteen + "Q", {sixteen + "Q"}},
      {sixteen + " X", {sixteen, "X"}},
      {sixteen + sixteen + "(", {sixteen + sixteen + "()"}},
      {"A" + sixteen.substr(0, 14) + ",B", {"A" + sixteen.substr(0, 14), "B"}},
      {std::string(15, ' ') + "AB", {"AB"}},
      {std::string(40, ',') + "A" + std::string(20, ' '), {"A"}},
      {sixteen.substr(0, 15) + "(" + sixteen, {sixteen.substr(0, 15) + "()", sixteen}},
      // and at and across the 64-byte steps, lower case and accented letters among them
      {sixteen + sixteen + sixteen + sixteen, {sixteen + sixteen + sixteen + sixteen}},
      {std::string(63, 'a') + " b", {std::string(63, 'a'), "b"}},
      {std::string(64, 'a') + "(b", {std::string(64, 'a') + "()", "b"}},
      {std::string(130, 'x') + ",y", {std::string(130, 'x'), "y"}},
      {std::string(100, ' ') + "caf\x82 \x84x", {"caf\x82", "\x84x"}},
      {"z" + std::string(127, ';') + "end", {"z", "end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wordsOf(c.statement), c.words) << c.statement;
}

TEST(WordCursor, EachPrintableCharacterBetweenTwoLettersSeparatesOrJoins) {
  // The classes written out: a character moved from one to another must show.
  const std::string separators = " )#*+,-./:;<=>?@\\]^_`{|}~";
  const std::string openings = "([";
  const std::string kept = "!\"$%&'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(separators.size() + openings.size() + kept.size(), 95u);  // codes 32 to 126
  for (int code = 32; code <= 126; ++code) {
    const char c = static_cast<char>(code);
    const std::string statement = std::string("a") + c + "b";
    Strings words;
    if (separators.find(c) != std::string::npos) {
      words = {"a", "b"};
    } else if (openings.find(c) != std::string::npos) {
      words = {"a()", "b"};
    } else {
      ASSERT_NE(kept.find(c), std::string::npos) << code;
      words = {statement};
    }
    EXPECT_EQ(wordsOf(statement), words) << statement;
  }
}

}  // namespace
}  // namespace qx::scan
