#pragma once

#include <string>
#include <string_view>

#include "scan/text_helpers.h"

// A logical line into statements, and a statement into the words the cross-reference records.
namespace qx::scan {

// The statements of a logical line, split at colons outside literals. A literal that is never
// closed, or that the last character closes, holds the rest of the line; a colon that is the
// last character stays with its statement.
class StatementCursor {
 public:
  explicit StatementCursor(std::string_view line)
      : line_(line), colon_(line, ':'), quote_(line, '"') {}
  // The next statement (a view into the line); false once the line is used up.
  bool next(std::string_view& statement);

 private:
  std::string_view line_;
  NextOf colon_, quote_;
  size_t start_ = 0;
  size_t from_ = 0;
  bool done_ = false;
};

// The words of a statement whose literals are masked, as the punctuation makes them: "(" and
// "[" end a word and add "()" to it (a word of its own when nothing precedes them), the blank,
// ")" and the separators (# * + , - . / : ; < = > ? @ \ ] ^ _ ` { | } ~) end it.
class WordCursor {
 public:
  // Zero bytes after a word that gains "()", so that it can be read eight bytes at a time as
  // the words of a padded statement can.
  static constexpr size_t kPadding = 16;

  explicit WordCursor(std::string_view statement, std::string& buffer)
      : text_(statement), buffer_(buffer) {}
  // The next word: a view into the statement, or into the buffer for one that gains "()".
  bool next(std::string_view& word);

 private:
  std::string_view text_;
  std::string& buffer_;
  size_t at_ = 0;
};

}  // namespace qx::scan
