#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qx::platform {

// One injected failure: the n-th matching operation (1-based) fails with `error`, `count`
// times in a row (0: every time from then on). Syntax in `qxref --help`.
struct FaultSpec {
  std::string operation;  // open, create, read, write, remove, printer-open, printer-write, dir, chdrive, search
  std::string target;     // substring of the DOS path or device name (case-insensitive); empty: any
  int error = 0;
  int nth = 1;
  int count = 1;
};

// The where-used outputs of a completed run (--xref, --tags, --diagnostics): host paths.
struct WhereUsedOptions {
  std::string xrefPath;   // --xref FILE: the JSON cross-reference
  std::string tagsPath;   // --tags FILE: the tags file for editors
  bool diagnostics = false;  // --diagnostics: compiler-style messages on standard error
  bool any() const { return !xrefPath.empty() || !tagsPath.empty() || diagnostics; }
};

struct HostOptions {
  std::optional<std::string> keys;      // --keys TEXT, or the contents of --keys-file
  bool keysFromStdin = false;           // --keys-file -
  bool headless = false;                // --headless, or standard output not a terminal
  std::string screenLog;                // --screen-log FILE
  std::optional<std::string> clock;     // --clock 'YYYY-MM-DD HH:MM:SS'
  std::map<std::string, std::string> printers;  // lpt1/lpt2/lpt3 -> target (prn is lpt1)
  bool printerUtf8 = false;             // --printer-encoding utf8
  std::map<char, std::string> drives;   // 'W' -> host directory
  bool mono = false;                    // --mono
  unsigned threads = 0;                 // --threads N; 0: the processors this process may use
  std::vector<FaultSpec> faults;        // --fault SPEC
  WhereUsedOptions whereUsed;           // --xref, --tags, --diagnostics
  std::optional<std::uint64_t> freeSpace;  // every drive reports this many bytes free (tests)
  std::string commandTail;              // the DOS words joined by single blanks
  std::string startDirectory;           // the host directory current at start
  std::string executablePath;           // absolute host path of the running program
};

}  // namespace qx::platform
