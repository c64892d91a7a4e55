#pragma once

#include <string>
#include <string_view>

namespace qx::platform {

struct FileSpecParts {
  std::string drive;      // "C:"
  std::string directory;  // "\SRC\"
  std::string baseName;   // "PROG"
  std::string extension;  // ".BAS"
};

// "/" is taken like "\", since host paths use it.
FileSpecParts splitFileSpec(std::string_view spec);
std::string driveOf(std::string_view spec);
std::string directoryOf(std::string_view spec);
// driveOf + directoryOf + the base name up to the last "." of the name: "W:\prog.old" for
// "W:\prog.old.bas", so that a host name with more than one "." has a work file of its own.
std::string workBaseOf(std::string_view spec);

}  // namespace qx::platform
