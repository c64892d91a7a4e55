#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::platform {

// "dir NAME >DEVICE" ("dir" in any case); nullopt for every other command line.
struct DirCommand {
  std::string name;
  std::string device;
};
std::optional<DirCommand> parseDirCommand(std::string_view commandLine);

struct ListedEntry {
  std::string dosName;  // "PROG.BAS", ".", ".."
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::tm when{};  // local time of the last change
};

struct DirListing {
  enum Outcome { listed, fileNotFound, pathNotFound, invalidDrive } outcome = listed;
  char drive = 'C';
  std::string directory;  // "W:\SUB"
  std::vector<ListedEntry> entries;
  std::uint64_t freeBytes = 0;
};

// The listing as DOS 5 prints it, after one empty line, every line ending CR LF:
//
//    Volume in drive W has no label
//    Volume Serial Number is 5E49-ED5E
//    Directory of W:\SRC
//
//   .            <DIR>     01-02-26  12:05a
//   PROG     BAS     12345 01-02-26   3:04a
//   SUB          <DIR>     10-09-01  11:59p
//           3 file(s)      12345 bytes
//                     1234567890 bytes free
//
// Nothing matching gives "File not found" after the blank line; a missing directory "Path
// not found" after the serial line; an unmapped drive only "Invalid drive specification".
// The serial number is made from the drive letter, so that the same files list the same on
// every machine.
std::string formatDirListing(const DirListing& listing);
std::string formatDirEntry(const ListedEntry& entry);

}  // namespace qx::platform
