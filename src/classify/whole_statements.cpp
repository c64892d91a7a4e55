#include "classify/whole_statements.h"

#include <array>
#include <string_view>

#include "classify/record_item.h"
#include "classify/text_match.h"

namespace qx::classify {

namespace {

// GOTO and GOSUB need no blank after them; RETURN and RESUME alone are plain reserved words.
constexpr std::array<std::string_view, 4> kBranches = {"goto", "gosub", "return ", "resume "};
constexpr std::array<std::string_view, 3> kDeclarations = {"static ", "local ", "shared "};
constexpr std::array<std::string_view, 3> kProcedureEnds = {"end def", "end sub", "end function"};
constexpr std::array<std::string_view, 3> kProcedureHeaders = {"DEF FN", "SUB ", "FUNCTION "};

template <size_t N>
bool beginsLowerAny(std::string_view text, const std::array<std::string_view, N>& prefixes) {
  for (std::string_view p : prefixes)
    if (beginsLower(text, p)) return true;
  return false;
}

void recordWhole(std::string& statement, std::string item, ItemSink& sink) {
  recordItem(item, sink);
  statement.clear();
}

// The first letters, in lower case, of every prefix scanBranchAndDeclaration looks for.
constexpr std::string_view kBranchOrDeclarationFirsts = "grcsle";

constexpr bool firstsCoverThePrefixes() {
  auto covered = [](std::string_view p) {
    return kBranchOrDeclarationFirsts.find(p[0]) != std::string_view::npos;
  };
  for (std::string_view p : kBranches)
    if (!covered(p)) return false;
  for (std::string_view p : kDeclarations)
    if (!covered(p)) return false;
  for (std::string_view p : kProcedureEnds)
    if (!covered(p)) return false;
  return covered("call ");
}
static_assert(firstsCoverThePrefixes());

bool mayBeBranchOrDeclaration(char first) {
  return kBranchOrDeclarationFirsts.find(scan::lowerChar(first)) != std::string_view::npos;
}

}  // namespace

void scanBranchAndDeclaration(std::string& statement, ItemSink& sink) {
  if (statement.empty() || !mayBeBranchOrDeclaration(statement[0])) return;
  if (beginsLowerAny(statement, kBranches)) {
    recordWhole(statement, "(" + statement + ")", sink);
  } else if (beginsUpper(statement, "CALL ") || beginsLowerAny(statement, kDeclarations) ||
             beginsLowerAny(statement, kProcedureEnds)) {
    recordWhole(statement, statement, sink);
  }
}

void scanProcedureDefinition(std::string& statement, ItemSink& sink) {
  if (statement.empty()) return;
  const char first = scan::upperChar(statement[0]);
  if (first != 'D' && first != 'S' && first != 'F') return;  // DEF FN, SUB, FUNCTION
  for (std::string_view p : kProcedureHeaders) {
    if (beginsUpper(statement, p)) {
      recordWhole(statement, statement, sink);
      return;
    }
  }
}

}  // namespace qx::classify
