#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_options.h"

namespace qx::platform {

// ---- names -------------------------------------------------------------------------------

// Blanks ending a name or its extension are padding: "PBSCR   .INC" is "PBSCR.INC".
std::string trimPadding(std::string_view name);
// The 8.3 form in capitals: base up to the first "." (at most 8), extension at most 3.
std::string dosName83(std::string_view hostName);
// A DOS mask ("*.BAS", "PROG?.*") against an 8.3 name, field by field as DOS compares them.
bool matchesMask(std::string_view mask, std::string_view dosName);
char asciiUpper(char c);
std::string asciiUpper(std::string_view text);
bool equalNoCase(std::string_view a, std::string_view b);

// ---- paths -------------------------------------------------------------------------------

struct DosPath {
  char drive = 0;                  // as written, upper-cased; 0: the current drive
  bool rooted = false;             // starts at the drive's root
  bool endsWithSeparator = false;  // "W:\SUB\", "W:" and "\" name a directory
  std::vector<std::string> names;  // padding taken off; "." dropped; ".." kept
};

// Throws DosError 64 for a malformed path. `wildcardLast` lets the last name be a mask.
DosPath parseDosPath(std::string_view text, bool wildcardLast = false);

struct Drive {
  char letter = 'C';
  std::string root;              // host directory
  std::vector<std::string> cwd;  // host names below the root
};

// Where a DOS path lies on the host.
struct Location {
  char drive = 'C';
  std::vector<std::string> names;  // host names below the drive's root; a new last one as written
  std::string hostPath;
  bool exists = false;
  bool isDirectory = false;
};

std::string dosPathOf(const Location& loc);  // "W:\SUB\PROG.BAS"

// The drives of the run: C: is "/" (current directory: where the run started), further ones
// come from --drive and start at their root.
class DriveTable {
 public:
  explicit DriveTable(const HostOptions& options);

  char current() const { return current_; }
  bool has(char letter) const { return drives_.count(asciiUpper(letter)) != 0; }
  void setCurrent(char letter) { current_ = asciiUpper(letter); }
  const Drive& drive(char letter) const;  // 71 when unmapped
  std::string currentDirectory() const;   // "C:\work\src"

  // Walks the path on the host: every name but the last must be a directory (76), ".."
  // above the root is 76, an unmapped drive 71. The last name may be missing.
  Location locate(const DosPath& path) const;
  // The host path as a DOS path on the drive with the longest root holding it.
  std::string dosPathOfHost(const std::string& hostPath) const;

 private:
  std::map<char, Drive> drives_;
  char current_ = 'C';
};

// The host name in `dir` for the DOS name `name`: the exact name, else one equal in any case
// (first in byte order); never one that only shares its 8.3 form. nullopt when none; 76 when
// `dir` is not a readable directory.
std::optional<std::string> lookupName(const std::string& dir, const std::string& name);
std::string joinHost(const std::string& root, const std::vector<std::string>& names);

}  // namespace qx::platform
