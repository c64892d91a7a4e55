#pragma once

// Test helpers for the DOS half of the host: a scratch directory and a console that records.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace qx::platform::testing {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qxdos_XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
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

}  // namespace qx::platform::testing
