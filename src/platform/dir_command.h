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

// The listing as DOS 5 prints it, every line ending CR LF:
//
//    Volume in drive W has no label
//    Volume Serial Number is 2C8E-41D7
//    Directory of W:\SUB
//
//   PROG     BAS       1234 01-02-26   3:04a
//   SUB          <DIR>     01-02-26  12:00p
//           2 file(s)       1234 bytes
//                        5678900 bytes free
//
// after one empty line. The serial number is made from the drive letter, so a listing of the
// same files reads the same on every machine.
std::string formatDirListing(const DirListing& listing);
std::string formatDirEntry(const ListedEntry& entry);

}  // namespace qx::platform
