/*
 * Sorts a statement that begins with "$" into one to skip, one to record whole or one to leave
 * alone. Ignored words are tried first, then $INLINE, then the recorded prefixes. The sink is
 * reached only on the two recording paths, and the outcome tells the caller how to go on.
 */
#include "classify/metastatement.h"

#include <array>
#include <string_view>

#include "classify/record_item.h"
#include "text/text_match.h"

namespace qx::classify {

namespace {

// Memory and code-generation directives, of no interest to a reader of the cross-reference.
constexpr std::array<std::string_view, 5> kIgnoredWhole = {"$DYNAMIC", "$ELSE", "$ENDIF",
                                                           "$SEGMENT", "$STATIC"};
// The closing blank is part of the match: "$COM 1" is ignored, but "$COMPILE EXE" gets past "$COM
// " to be recorded.
constexpr std::array<std::string_view, 4> kIgnoredPrefixes = {"$EVENT ", "$SOUND ", "$STACK ",
                                                              "$COM "};
// Compared upper-cased on both sides.
constexpr std::array<std::string_view, 11> metastatementPrefixes = {
    "$INCLUDE ", "$IF ",  "$COMPILE ", "$CPU ",    "$DEBUG ",  "$ERROR ",
    "$FLOAT ",   "$LIB ", "$LINK ",    "$OPTION ", "$STRING ",
};

}  // namespace

MetaOutcome scanMetastatement(std::string& statement, ItemSink& sink) {
  if (statement.empty() || statement[0] != '$') return MetaOutcome::unchanged;
  for (std::string_view w : kIgnoredWhole)
    if (text::equalsUpper(statement, w)) return MetaOutcome::abandonLine;
  for (std::string_view p : kIgnoredPrefixes)
    if (text::beginsUpper(statement, p)) return MetaOutcome::abandonLine;
  if (text::beginsUpper(statement, "$INLINE ")) {
    // recordItem may empty its argument, so it works on a copy and the statement stays intact.
    std::string item = statement;
    recordItem(item, sink);
    return MetaOutcome::abandonLine;
  }
  for (std::string_view p : metastatementPrefixes) {
    if (text::beginsUpper(statement, p)) {
      std::string item = statement;
      recordItem(item, sink);
      statement.clear();
      return MetaOutcome::recorded;
    }
  }
  return MetaOutcome::unchanged;
}

}  // namespace qx::classify
