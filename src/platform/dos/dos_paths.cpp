/*
 * Turns DOS paths into host paths and back, on a table of drives that each stand for a host
 * directory. Text goes first through parseDosPath, which checks syntax without touching the disk,
 * then through DriveTable::locate, which walks the names one by one from the drive's root or
 * current directory. lookupName finds each name on the host without regard to case. Masks are
 * compared separately, in a fixed 11-character form. Bad syntax, missing directories and unusable
 * drives come out as DosError.
 */
#include "platform/dos/dos_paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/dos/dos_error.h"

namespace qx::platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view trimRightBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Taking the bytes as unsigned lets those from 0x80 up pass; as signed chars they would be
// negative and fail the test against 0x20.
bool validName(std::string_view name, bool wildcards) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':') return false;
    if (!wildcards && (c == '*' || c == '?')) return false;
  }
  return name.find_first_not_of('.') != std::string_view::npos;  // "..." is no name
}

// One field of the 11-character form DOS compares: padded with blanks, a "*" filling the
// rest of the field with "?".
void appendField(std::string& out, std::string_view text, size_t width) {
  // Width counts from here, since out may already hold the name field. Text beyond the width is
  // cut, and whatever follows a "*" is ignored.
  size_t start = out.size();
  for (char c : text) {
    if (out.size() - start == width) break;
    if (c == '*') {
      out.append(width - (out.size() - start), '?');
      break;
    }
    out += asciiUpper(c);
  }
  out.append(width - (out.size() - start), ' ');
}

std::string fcbForm(std::string_view name) {
  std::string out;
  if (name == "." || name == "..") {
    appendField(out, name, 8);
    appendField(out, "", 3);
    return out;
  }
  auto dot = name.find('.');
  appendField(out, name.substr(0, dot), 8);
  appendField(out, dot == std::string_view::npos ? "" : name.substr(dot + 1), 3);
  return out;
}

std::vector<std::string> splitHost(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    // ".." above the top is dropped, as the host does at "/"; DriveTable::locate refuses it
    // instead.
    if (part == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!part.empty() && part != ".") {
      out.emplace_back(part);
    }
    i = j + 1;
  }
  return out;
}

// Resolves links when the path exists. Otherwise it tidies the text alone, so "/a/./b/../c"
// becomes "/a/c" even if b would have been a link.
std::string canonicalHost(const std::string& path, const std::string& base) {
  std::string abs = (!path.empty() && path[0] == '/') ? path : base + "/" + path;
  if (char* real = ::realpath(abs.c_str(), nullptr)) {
    std::string out = real;
    std::free(real);
    return out;
  }
  return joinHost("/", splitHost(abs));
}

std::string currentHostDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

// Only a to z change, whatever the locale; other bytes stay as they are.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiUpper(x) == asciiUpper(y);
         });
}

// Drops the blanks that pad either field, so "PROG    .BAS" becomes "PROG.BAS". Leading blanks
// stay, and a name of blanks alone comes back empty.
std::string trimPadding(std::string_view name) {
  auto dot = name.find('.');
  if (dot == std::string_view::npos || name == "." || name == "..")
    return std::string(trimRightBlanks(name));
  std::string out(trimRightBlanks(name.substr(0, dot)));
  out += '.';
  out += trimRightBlanks(name.substr(dot + 1));
  return out;
}

// The first dot splits the name, and both parts are cut: "archive.tar.gz" gives "ARCHIVE.TAR".
// Different host names can therefore end up with the same result. A trailing dot is dropped.
std::string dosName83(std::string_view hostName) {
  auto dot = hostName.find('.');
  std::string out = asciiUpper(hostName.substr(0, std::min<size_t>(dot, 8)));
  if (dot != std::string_view::npos && dot + 1 < hostName.size()) {
    out += '.';
    out += asciiUpper(hostName.substr(dot + 1, 3));
  }
  return out;
}

// A "?" also matches the padding, so "A?.BAS" takes in "A.BAS". A mask without a dot has a blank
// extension, so "*" matches only names that have none.
bool matchesMask(std::string_view mask, std::string_view dosName) {
  std::string m = fcbForm(mask), n = fcbForm(dosName);
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}

// "w:SUB\PROG.BAS" gives drive 'W', not rooted, with the names SUB and PROG.BAS. A path without a
// drive leaves p.drive as it was.
DosPath parseDosPath(std::string_view text, bool wildcardLast) {
  DosPath p;
  if (text.size() >= 2 && text[1] == ':') {
    char d = text[0];
    if (d == ' ' || d == ':' || isSeparator(d)) throw DosError(kBadFileName);
    p.drive = asciiUpper(d);
    text.remove_prefix(2);
  }
  if (text.find(':') != std::string_view::npos) throw DosError(kBadFileName);
  p.rooted = !text.empty() && isSeparator(text[0]);
  // Nothing after the drive, as in "C:", counts as naming a directory.
  p.endsWithSeparator = text.empty() || isSeparator(text.back());

  std::vector<std::string_view> pieces;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = i;
    while (j < text.size() && !isSeparator(text[j])) ++j;
    // Empty pieces are skipped, so doubled separators act as one.
    if (j > i) pieces.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    std::string_view piece = pieces[k];
    if (piece == ".") continue;
    if (piece == "..") {
      p.names.emplace_back(piece);
      continue;
    }
    std::string name = trimPadding(piece);
    bool last = k + 1 == pieces.size();
    // Wildcards pass only in a final name with no separator after it: "SRC\*.BAS" may be a mask,
    // "*\A.BAS" may not.
    if (name.empty() || !validName(name, wildcardLast && last && !p.endsWithSeparator))
      throw DosError(kBadFileName);
    p.names.push_back(std::move(name));
  }
  // "SUB\." leaves only SUB in the names; this flag keeps the demand that SUB be a directory.
  if (!pieces.empty() && (pieces.back() == "." || pieces.back() == ".."))
    p.endsWithSeparator = true;
  return p;
}

std::string joinHost(const std::string& root, const std::vector<std::string>& names) {
  std::string out = root;
  for (const auto& n : names) {
    // A root that already ends in "/" gets no second one: "/" and "a" give "/a".
    if (out.empty() || out.back() != '/') out += '/';
    out += n;
  }
  return out.empty() ? "/" : out;
}

// Separators go between names only, so no names at all gives "C:\".
std::string dosPathOf(const Location& loc) {
  std::string out{loc.drive, ':', '\\'};
  for (size_t i = 0; i < loc.names.size(); ++i) {
    if (i) out += '\\';
    out += loc.names[i];
  }
  return out;
}

// Returns the name as the host spells it, or nullopt when the directory holds no match. The exact
// spelling wins and saves reading the directory.
std::optional<std::string> lookupName(const std::string& dir, const std::string& name) {
  std::string exact = joinHost(dir, {name});
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0) return name;
  if (errno == ENOTDIR) throw DosError(kPathNotFound);

  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
  if (!d) {
    int err = errno;
    throw DosError(err == ENOENT || err == ENOTDIR ? kPathNotFound : dosErrorFromErrno(err));
  }
  // Only the whole name counts: a long name cut to its 8.3 form would find another file.
  std::optional<std::string> anyCase;
  // Among names that differ only in case the lowest in byte order is taken, so the choice does not
  // hang on the order readdir gives: for "prog.bas", "PROG.BAS" comes before "Prog.bas".
  while (dirent* e = ::readdir(d.get())) {
    std::string_view host = e->d_name;
    if (equalNoCase(host, name) && (!anyCase || host < *anyCase)) anyCase = std::string(host);
  }
  return anyCase;
}

DriveTable::DriveTable(const HostOptions& options) {
  std::string start =
      options.startDirectory.empty() ? currentHostDirectory() : options.startDirectory;
  drives_['C'] = Drive{'C', "/", splitHost(start)};
  // Relative directories are taken from the start directory. A letter that is already present, 'C'
  // included, is replaced, and its current directory becomes its root.
  for (const auto& [letter, dir] : options.drives) {
    char l = asciiUpper(letter);
    drives_[l] = Drive{l, canonicalHost(dir, start), {}};
  }
}

const Drive& DriveTable::drive(char letter) const {
  auto it = drives_.find(asciiUpper(letter));
  if (it == drives_.end()) throw DosError(kDiskNotReady);
  return it->second;
}

std::string DriveTable::currentDirectory() const {
  const Drive& d = drive(current_);
  return dosPathOf(Location{d.letter, d.cwd, {}, true, true});
}

// Walks the path and reports where it leads. A last name that is missing is no error unless a
// separator follows it, so a caller can locate a file it is about to create; a gap any earlier
// throws 76.
Location DriveTable::locate(const DosPath& path) const {
  const Drive& d = drive(path.drive ? path.drive : current_);
  struct stat st;
  // Tested on every call, since the root may vanish after the table is built.
  if (::stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw DosError(kDiskNotReady);

  Location loc{d.letter, path.rooted ? std::vector<std::string>{} : d.cwd, {}, true, true};
  for (size_t i = 0; i < path.names.size(); ++i) {
    const std::string& name = path.names[i];
    bool last = i + 1 == path.names.size();
    if (name == "..") {
      // Going above the drive's root is an error, which keeps ".." from leaving the mapped
      // directory.
      if (loc.names.empty()) throw DosError(kPathNotFound);
      loc.names.pop_back();
      loc.isDirectory = true;
      continue;
    }
    auto found = lookupName(joinHost(d.root, loc.names), name);
    if (!found) {
      if (!last || path.endsWithSeparator) throw DosError(kPathNotFound);
      // The missing name keeps the spelling the caller gave, and hostPath below is built with it.
      loc.names.push_back(name);
      loc.exists = loc.isDirectory = false;
      break;
    }
    loc.names.push_back(*found);
    std::string host = joinHost(d.root, loc.names);
    bool dir = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // A plain file cannot have names or a separator after it.
    if (!dir && (!last || path.endsWithSeparator)) throw DosError(kPathNotFound);
    loc.isDirectory = dir;
  }
  loc.hostPath = joinHost(d.root, loc.names);
  if (loc.exists && loc.names.empty()) loc.isDirectory = true;
  return loc;
}

// The drive with the deepest root holding the path wins: with C at "/" and W at "/src", "/src/a/b"
// becomes "W:\a\b". Names keep their host spelling and length.
std::string DriveTable::dosPathOfHost(const std::string& hostPath) const {
  auto parts = splitHost(canonicalHost(hostPath, "/"));
  const Drive* best = nullptr;
  size_t bestLen = 0;
  for (const auto& [letter, d] : drives_) {
    auto root = splitHost(d.root);
    // Whole names are compared, so "/src2" is not taken to lie under "/src".
    bool holds = root.size() <= parts.size() && std::equal(root.begin(), root.end(), parts.begin());
    // The test for no best yet lets in a root of "/", which has no parts and could never exceed
    // the starting length of 0.
    if (holds && (!best || root.size() > bestLen)) {
      best = &d;
      bestLen = root.size();
    }
  }
  if (!best) return dosPathOf(Location{'C', parts, {}, true, false});
  return dosPathOf(Location{best->letter, {parts.begin() + bestLen, parts.end()}, {}, true, false});
}

}  // namespace qx::platform
