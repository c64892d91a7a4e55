/*
 * Recognises the one command line that sends a directory listing to a device, and lays out such a
 * listing as text. Parsing yields just two strings, and the formatter works from a filled-in
 * DirListing, so no step here touches the disk. The listing's outcome decides how far the text
 * goes before it stops. Each entry becomes one row through formatDirEntry, which adds no line end;
 * formatDirListing puts CR LF after it.
 */
#include "platform/dos/dir_command.h"

#include <cstdio>

#include "platform/dos/dos_paths.h"

namespace qx::platform {

namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string serialFor(char drive) {
  std::uint32_t h = 2166136261u;  // FNV-1a over a fixed tag and the letter
  for (char c : std::string_view("qxref volume"))
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // The casts to unsigned char give the same hash where char is signed. The letter is not folded,
  // so 'w' and 'W' get different serials.
  h = (h ^ static_cast<unsigned char>(drive)) * 16777619u;
  char buf[16];
  // High half, then low half: 0x5E49ED5E prints as 5E49-ED5E.
  std::snprintf(buf, sizeof buf, "%04X-%04X", h >> 16, h & 0xFFFF);
  return buf;
}

}  // namespace

std::optional<DirCommand> parseDirCommand(std::string_view line) {
  line = trimBlanks(line);
  // The size test comes first so that line[3] exists when it is read; the blank it looks for keeps
  // "dirx a >lpt1:" out.
  if (line.size() < 4 || !equalNoCase(line.substr(0, 3), "dir") ||
      (line[3] != ' ' && line[3] != '\t'))
    return std::nullopt;
  auto gt = line.find('>');
  if (gt == std::string_view::npos) return std::nullopt;
  std::string_view name = trimBlanks(line.substr(3, gt - 3));
  std::string_view device = trimBlanks(line.substr(gt + 1));
  // A second ">" is refused: in "dir a >>lpt1:" the device part would be ">lpt1:".
  if (name.empty() || device.empty() || device.find('>') != std::string_view::npos)
    return std::nullopt;
  return DirCommand{std::string(name), std::string(device)};
}

std::string formatDirEntry(const ListedEntry& e) {
  auto dot = e.dosName.find('.');
  std::string base = e.dosName, ext;
  // A leading dot starts no extension, so "." and ".." stay whole in the name column.
  if (dot != std::string::npos && dot != 0) {
    base = e.dosName.substr(0, dot);
    ext = e.dosName.substr(dot + 1);
  }
  // Hour 0 shows as 12 with 'a', hour 12 as 12 with 'p', hour 23 as 11 with 'p'.
  int hour12 = e.when.tm_hour % 12 == 0 ? 12 : e.when.tm_hour % 12;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-8.8s %-3.3s", base.c_str(), ext.c_str());
  std::string out = buf;
  // Both branches fill ten columns, which keeps the dates aligned; a size of more than ten digits
  // pushes its date to the right.
  if (e.isDirectory)
    out += " <DIR>    ";
  else {
    std::snprintf(buf, sizeof buf, "%10llu", static_cast<unsigned long long>(e.size));
    out += buf;
  }
  std::snprintf(buf, sizeof buf, " %02d-%02d-%02d  %2d:%02d%c", e.when.tm_mon + 1, e.when.tm_mday,
                (e.when.tm_year + 1900) % 100, hour12, e.when.tm_min,
                e.when.tm_hour < 12 ? 'a' : 'p');
  out += buf;
  return out;
}

std::string formatDirListing(const DirListing& l) {
  constexpr std::string_view kEnd = "\r\n";
  std::string out(kEnd);
  auto line = [&](std::string_view text) {
    out += text;
    out += kEnd;
  };
  if (l.outcome == DirListing::invalidDrive) {
    line("Invalid drive specification");
    return out;
  }
  line(std::string(" Volume in drive ") + l.drive + " has no label");
  line(" Volume Serial Number is " + serialFor(l.drive));
  if (l.outcome == DirListing::pathNotFound) {
    line("");
    line("Path not found");
    return out;
  }
  line(" Directory of " + l.directory);
  line("");
  if (l.outcome == DirListing::fileNotFound) {
    line("File not found");
    return out;
  }
  unsigned long long bytes = 0;
  for (const auto& e : l.entries) {
    line(formatDirEntry(e));
    // Directories add no bytes, yet the file count below includes them.
    if (!e.isDirectory) bytes += e.size;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%9zu file(s)%11llu bytes", l.entries.size(), bytes);
  line(buf);
  std::snprintf(buf, sizeof buf, "%28llu bytes free", static_cast<unsigned long long>(l.freeBytes));
  line(buf);
  return out;
}

}  // namespace qx::platform
