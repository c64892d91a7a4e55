#pragma once

#include <string>

#include "classify/item_sink.h"

namespace qx::classify {

enum class MetaOutcome {
  unchanged,   // not a metastatement this step knows: it goes on as an ordinary statement
  recorded,    // recorded whole; the statement is now empty
  abandonLine  // the rest of the logical line is skipped (ignored ones, and $INLINE)
};

// Looks at a statement (comments and leading blanks removed, literals not yet masked).
MetaOutcome scanMetastatement(std::string& statement, ItemSink& sink);

}  // namespace qx::classify
