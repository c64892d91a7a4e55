#include "xref/cross_reference.h"

namespace qx::xref {

std::string_view kindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::lineNumber:
      return "line-number";
    case SymbolKind::label:
      return "label";
    case SymbolKind::sub:
      return "sub";
    case SymbolKind::function:
      return "function";
    case SymbolKind::defFn:
      return "def-fn";
    case SymbolKind::constant:
      return "constant";
    case SymbolKind::variable:
      return "variable";
  }
  return "variable";
}

std::string_view keywordName(BranchKeyword keyword) {
  switch (keyword) {
    case BranchKeyword::gotoKeyword:
      return "GOTO";
    case BranchKeyword::gosubKeyword:
      return "GOSUB";
    case BranchKeyword::returnKeyword:
      return "RETURN";
    case BranchKeyword::resumeKeyword:
      return "RESUME";
    case BranchKeyword::restoreKeyword:
      return "RESTORE";
    case BranchKeyword::runKeyword:
      return "RUN";
  }
  return "GOTO";
}

std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "note";
}

}  // namespace qx::xref
