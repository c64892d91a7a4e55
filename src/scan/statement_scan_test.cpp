#include "scan/statement_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/basic_text.h"
#include "text/text_helpers.h"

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
    EXPECT_EQ(upper.substr(cursor.start(), word.size()), text::toUpper(word)) << statement;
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
      {"X#=Y@+Z!*W$-V%/U&", {"X#", "Y@", "Z!", "W$", "V%", "U&"}},
      // "#" and "@" end a word but where they end a name
      {"#1,A#B,C@@,1#", {"1", "A", "B", "C@@", "1"}},
      {"X#(2) Y@[3]", {"X#()", "2", "Y@()", "3"}},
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
      // a "#" judged by bytes of the step before it or after it
      {std::string(64, 'a') + "#", {std::string(64, 'a') + "#"}},
      {std::string(63, 'a') + "#1", {std::string(63, 'a'), "1"}},
      {std::string(62, ' ') + "1a##", {"1a"}},
      {std::string(60, ' ') + "ab1##@ x", {"ab1##@", "x"}},
      {std::string(15, ' ') + "k#" + std::string(16, 'b'), {"k", std::string(16, 'b')}},
  };
  for (const auto& c : cases) EXPECT_EQ(wordsOf(c.statement), c.words) << c.statement;
}

// The punctuation step as written, character by character: the replacements, then each
// separator a blank, left to right, but for a "#" or "@" that ends a name; the words are what
// the blanks leave (an empty word and "()" record nothing).
Strings wordsAsWritten(std::string_view statement) {
  std::string s(statement);
  for (auto [from, to] : {std::pair{")", " "}, {"[", "("}, {"(", " () "}, {" ()", "()"},
                          {"()()", "()"}})
    s = text::replaceAll(s, from, to);
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto letterOrDigit = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
  std::vector<bool> kept(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#' || c == '@') {
      size_t end = i;
      while (end > 0 && kept[end - 1]) --end;
      size_t begin = end;
      while (begin > 0 && letterOrDigit(s[begin - 1])) --begin;
      kept[i] = begin < end && letter(s[begin]) && (i + 1 == s.size() || !letterOrDigit(s[i + 1]));
      if (!kept[i]) s[i] = ' ';
    } else if (detail::isSeparator(static_cast<unsigned char>(c))) {
      s[i] = ' ';
    }
  }
  Strings out;
  for (size_t from = 0; from <= s.size();) {
    size_t blank = s.find(' ', from);
    if (blank == std::string::npos) blank = s.size();
    const std::string word = s.substr(from, blank - from);
    if (!word.empty() && word != "()") out.push_back(word);
    from = blank + 1;
  }
  return out;
}

// Random statements of the bytes that decide a "#" or "@", long enough to cross the steps.
TEST(WordCursor, TypeSuffixesAsThePunctuationStepKeepsThem) {
  const std::string_view alphabet = "aZ9#@#@ ,$&(";
  std::mt19937 rng(13);
  for (int round = 0; round < 4000; ++round) {
    std::string statement(rng() % 150, ' ');
    for (char& c : statement) c = alphabet[rng() % alphabet.size()];
    EXPECT_EQ(wordsOf(statement), wordsAsWritten(statement)) << statement;
  }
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
