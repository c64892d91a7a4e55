#pragma once

// Test helpers for the DOS half of the host: a scratch directory, a console that records and
// a DOS kept in memory.
#include <stdlib.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"

namespace qx::platform::testing {

// The DOS error number an operation fails with, 0 when it succeeds.
inline int errorOf(const std::function<void()>& f, DosError* out = nullptr) {
  try {
    f();
  } catch (const DosError& e) {
    if (out) *out = e;
    return e.number;
  }
  return 0;
}

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qxdos_XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = templ;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes a file (making its directories); returns its host path.
  std::string file(const std::string& rel, const std::string& bytes = "") const {
    std::filesystem::path p = at(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  void dir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }
  std::string read(const std::string& rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

// Records console output as text, with "\n" for every line end.
class RecordingConsole : public ConsoleWriter {
 public:
  explicit RecordingConsole(std::string& out) : out_(out) {}
  void print(std::string_view text) override { out_ += text; }
  void newline() override { out_ += '\n'; }

 private:
  std::string& out_;
};

// DOS in memory. Files by path; directory listings for search(), in the order a test gives
// them; the next operations on a path fail with queued DOS numbers (a 0 lets one through).
// Paths are compared as DOS compares them: ASCII capitals, "/" as "\".
class MemoryDos : public Dos {
 public:
  struct Node {
    std::string hostName;
    std::string dosName;
    bool isDirectory = false;
  };
  using Failures = std::map<std::string, std::deque<int>>;  // by key(path)

  static std::string key(std::string_view path) {
    std::string k(path);
    for (char& c : k) c = c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return k;
  }

  // Files
  void put(const std::string& path, std::string text) { files[key(path)] = std::move(text); }
  bool has(const std::string& path) const { return files.contains(key(path)); }
  const std::string& file(const std::string& path) { return files[key(path)]; }

  std::unique_ptr<InputFile> openInput(const std::string& path) override {
    const std::string k = key(path);
    failIfAsked(openErrors, k);
    auto it = files.find(k);
    if (it == files.end()) throw DosError(kFileNotFound);
    return std::make_unique<Reader>(it->second);
  }
  std::unique_ptr<OutputFile> openOutput(const std::string& path) override {
    const std::string k = key(path);
    outputOpens.push_back(k);
    failIfAsked(openErrors, k, k);
    files[k].clear();
    return std::make_unique<Writer>(*this, k);
  }
  void remove(const std::string& path) override {
    const std::string k = key(path);
    failIfAsked(removeErrors, k);
    if (!files.erase(k)) throw DosError(kFileNotFound);
    removed.push_back(path);
  }
  bool exists(const std::string& path) override { return has(path); }
  bool sameFile(const std::string& a, const std::string& b) override { return key(a) == key(b); }

  // Drives
  char currentDrive() override { return drive; }
  std::string currentDirectory() override { return std::string(1, drive) + ":\\"; }
  void changeDrive(std::string_view d) override {
    const char letter = d.empty() ? '\0' : key(d.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') throw DosError(kIllegalFunctionCall);
    drive = letter;
    driveChanges.emplace_back(d);
  }

  // Directories: `dirs` by key ("C:", "C:\SUB"). Masks match the DOS name with "*" and
  // "?", name and extension apart. 71 for a drive without a listing, 76 for a missing
  // directory, 53 when nothing matches.
  void addDir(const std::string& path, std::vector<Node> nodes) {
    dirs[key(path)] = std::move(nodes);
  }
  std::vector<DirEntry> search(const std::string& pattern) override {
    searches.push_back(pattern);
    const std::string up = key(pattern);
    failIfAsked(searchErrors, up);
    if (up.size() < 2 || up[1] != ':' || !dirs.contains(up.substr(0, 2)))
      throw DosError(kDiskNotReady);
    std::string dir = up, mask = "*.*";
    if (!up.ends_with("\\") && !up.ends_with(":")) {
      auto cut = up.rfind('\\');
      if (cut == std::string::npos) cut = 1;
      dir = up.substr(0, cut + 1);
      mask = up.substr(cut + 1);
    }
    while (dir.size() > 2 && dir.ends_with("\\")) dir.pop_back();
    auto it = dirs.find(dir);
    if (it == dirs.end()) throw DosError(kPathNotFound);
    std::vector<DirEntry> out;
    const bool all = mask == "*.*";
    if (all && dir.size() > 2) {
      out.push_back({".", ".", true});
      out.push_back({"..", "..", true});
    }
    for (const Node& n : it->second)
      if (all || matches(mask, n.dosName)) out.push_back({n.hostName, n.dosName, n.isDirectory});
    if (out.empty()) throw DosError(kFileNotFound);
    return out;
  }
  std::uint64_t freeSpace(const std::string& path) override {
    freeQueries.push_back(path);
    return freeBytes;
  }

  std::string programPath() override { return program; }
  void runCommand(const std::string& commandLine) override { commands.push_back(commandLine); }

  std::map<std::string, std::string> files;       // by key(path)
  std::map<std::string, std::vector<Node>> dirs;  // by key(path)
  Failures openErrors, writeErrors, removeErrors, searchErrors;
  char drive = 'C';
  std::uint64_t freeBytes = 1234567;
  std::string program = "C:\\TOOLS\\QXREF.EXE";

  // What was asked
  std::vector<std::string> outputOpens;  // keys
  std::vector<std::string> closed;       // keys of output files closed
  std::vector<std::string> removed;      // paths as given
  std::vector<std::string> searches;     // patterns as given
  std::vector<std::string> freeQueries;
  std::vector<std::string> driveChanges;
  std::vector<std::string> commands;

 private:
  // Lines end at CR LF, a lone LF or a lone CR; code 26 ends the file.
  class Reader : public InputFile {
   public:
    explicit Reader(std::string text) : text_(std::move(text)) {
      if (auto eof = text_.find('\x1a'); eof != std::string::npos) text_.resize(eof);
    }
    bool atEnd() override { return pos_ >= text_.size(); }
    bool readLine(std::string& line) override {
      if (atEnd()) return false;
      auto end = text_.find_first_of("\r\n", pos_);
      if (end == std::string::npos) end = text_.size();
      line = text_.substr(pos_, end - pos_);
      pos_ = end;
      if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      return true;
    }

   private:
    std::string text_;
    std::size_t pos_ = 0;
  };

  class Writer : public OutputFile {
   public:
    Writer(MemoryDos& dos, std::string key) : dos_(dos), key_(std::move(key)) {}
    void write(std::string_view bytes) override {
      dos_.failIfAsked(dos_.writeErrors, key_, key_);
      dos_.files[key_] += bytes;
    }
    void close() override { dos_.closed.push_back(key_); }

   private:
    MemoryDos& dos_;
    std::string key_;
  };

  void failIfAsked(Failures& failures, const std::string& k, const std::string& device = {}) {
    auto it = failures.find(k);
    if (it == failures.end() || it->second.empty()) return;
    const int n = it->second.front();
    it->second.pop_front();
    if (n) throw DosError(n, device);
  }

  static bool matchPart(std::string_view mask, std::string_view name) {
    std::size_t i = 0;
    for (; i < mask.size(); ++i) {
      if (mask[i] == '*') return true;
      if (mask[i] == '?') continue;
      if (i >= name.size() || mask[i] != name[i]) return false;
    }
    return i >= name.size();
  }
  static bool matches(std::string_view mask, std::string_view name) {
    auto split = [](std::string_view s) {
      auto dot = s.find('.');
      return dot == std::string_view::npos ? std::pair{s, std::string_view{}}
                                           : std::pair{s.substr(0, dot), s.substr(dot + 1)};
    };
    auto [mb, me] = split(mask);
    auto [nb, ne] = split(name);
    return matchPart(mb, nb) && matchPart(me, ne);
  }
};

}  // namespace qx::platform::testing
