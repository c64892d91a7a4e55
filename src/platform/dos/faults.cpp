/*
 * Parses the fault words of a run and decides, operation by operation, when an error is to be
 * injected. Parsing turns a word into a spec or refuses it whole; the table then keeps a running
 * count beside each spec. Since the counts live in the table, the users of one table share them.
 */
#include "platform/dos/faults.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "platform/host_services.h"

namespace qx::platform {

namespace {

constexpr std::array<std::string_view, 10> kOperations = {
    "open",         "create",        "read", "write",   "remove",
    "printer-open", "printer-write", "dir",  "chdrive", "search",
};

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Reads a run of decimal digits at the front of `text`; false when there is none.
bool takeNumber(std::string_view& text, int& value) {
  auto end = std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
  if (end == text.begin()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + (end - text.begin()), value);
  // A number too large for int ends here, with `text` left as it was.
  if (ec != std::errc()) return false;
  text.remove_prefix(ptr - text.data());
  return true;
}

}  // namespace

bool containsNoCase(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return asciiLower(a) == asciiLower(b); });
  return it != haystack.end();
}

std::optional<FaultSpec> parseFaultSpec(const std::string& text) {
  // OPERATION[:TARGET]=ERROR[@N][xCOUNT]; a target may itself hold ":" or "=", so the
  // operation ends at the first of them and the target at the last "=".
  auto opEnd = text.find_first_of(":=");
  auto eq = text.rfind('=');
  if (opEnd == std::string::npos || eq == std::string::npos) return std::nullopt;

  FaultSpec spec;
  for (char c : std::string_view(text).substr(0, opEnd)) spec.operation += asciiLower(c);
  if (std::find(kOperations.begin(), kOperations.end(), spec.operation) == kOperations.end())
    return std::nullopt;
  // In "search:a=b=76x0" the operation ends at index 6 and the last "=" is at 10, so the target is
  // the 3 characters from 7 on: "a=b".
  if (text[opEnd] == ':') spec.target = text.substr(opEnd + 1, eq - opEnd - 1);

  std::string_view rest = std::string_view(text).substr(eq + 1);
  // The error must fit 1 to 255. A part left out after it keeps its FaultSpec default.
  if (!takeNumber(rest, spec.error) || spec.error < 1 || spec.error > 255) return std::nullopt;
  if (!rest.empty() && rest.front() == '@') {
    rest.remove_prefix(1);
    if (!takeNumber(rest, spec.nth) || spec.nth < 1) return std::nullopt;
  }
  // The order is fixed: "61x2@3" leaves "@3" behind here and is refused below.
  if (!rest.empty() && (rest.front() == 'x' || rest.front() == 'X')) {
    rest.remove_prefix(1);
    if (!takeNumber(rest, spec.count)) return std::nullopt;
  }
  if (!rest.empty()) return std::nullopt;
  return spec;
}

FaultTable::FaultTable(std::vector<FaultSpec> specs) {
  for (auto& s : specs) armed_.push_back({std::move(s), 0});
}

int FaultTable::check(std::string_view operation, std::string_view subject) {
  int error = 0;
  for (auto& a : armed_) {
    // The operation is compared exactly, so callers pass it in lower case, as the parser stores
    // it. An empty target matches every subject.
    if (a.spec.operation != operation || !containsNoCase(subject, a.spec.target)) continue;
    long n = ++a.seen;  // every matching operation counts, also one that another spec fails
    // With nth 2 and count 2, matches 2 and 3 fire and match 4 does not; count 0 has no end.
    bool fires = n >= a.spec.nth && (a.spec.count == 0 || n < a.spec.nth + a.spec.count);
    if (fires && error == 0) error = a.spec.error;
  }
  return error;
}

}  // namespace qx::platform
