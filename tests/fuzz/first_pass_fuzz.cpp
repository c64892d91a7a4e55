// Runs the whole program in process on arbitrary sources: the first pass, the reports and
// the closing steps, on the headless host with a frozen clock and a fixed key script.
//
// Input: a flags byte, a page-width byte and a page-length byte, then the main source; the
// first 0xFF 0x00 pair in it ends the main source and starts the included file, a second
// one ends that and starts a setup file as it is (flags bit 4).
//   flags bit 0: the main source starts with  $INCLUDE "INC.INC"
//   flags bit 1: a setup file gives the width (byte + 1, so 1..256) and the length (1..255)
//   flags bit 2: with that setup file, page format control is on
//   flags bit 3: the include questions are answered "n"
//   flags bit 4: the setup file is the third part of the input
// Missing header bytes count as 0. A run ends when the program ends or the script runs out.
// Files that include each other up to ten levels deep make a run's work grow without bound
// (as it would for the program anywhere); past a fixed number of opened files every further
// open fails as "file not found", so a run stays short and a slow one means a real fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/run_program.h"
#include "host_main.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"
#include "platform/keys/key_script.h"
#include "platform/keys/keyboard.h"
#include "session/errors.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder of this process: drive C: and the program's own directory. It goes
// when the process ends normally, unless QXFUZZ_KEEP is set; a crash leaves it for a look.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qxfuzz_XXXXXX";
    if (!mkdtemp(path_.data())) abort();
  }
  ~ScratchFolder() {
    if (getenv("QXFUZZ_KEEP")) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) abort();
}

// The host's files, with a limit on how many files a run may open for reading.
class CappedDos : public qx::platform::Dos {
 public:
  explicit CappedDos(qx::platform::Dos& dos) : dos_(dos) {}
  std::unique_ptr<qx::platform::InputFile> openInput(const std::string& path) override {
    if (++opened_ > kMaxOpened) throw qx::platform::DosError(qx::platform::kFileNotFound);
    return dos_.openInput(path);
  }
  std::unique_ptr<qx::platform::OutputFile> openOutput(const std::string& path) override {
    return dos_.openOutput(path);
  }
  void remove(const std::string& path) override { dos_.remove(path); }
  bool exists(const std::string& path) override { return dos_.exists(path); }
  bool sameFile(const std::string& a, const std::string& b) override {
    return dos_.sameFile(a, b);
  }
  char currentDrive() override { return dos_.currentDrive(); }
  std::string currentDirectory() override { return dos_.currentDirectory(); }
  void changeDrive(std::string_view drive) override { dos_.changeDrive(drive); }
  std::vector<qx::platform::DirEntry> search(const std::string& pattern) override {
    return dos_.search(pattern);
  }
  std::uint64_t freeSpace(const std::string& path) override { return dos_.freeSpace(path); }
  std::string programPath() override { return dos_.programPath(); }
  void runCommand(const std::string& commandLine) override { dos_.runCommand(commandLine); }

 private:
  static constexpr int kMaxOpened = 32;
  qx::platform::Dos& dos_;
  int opened_ = 0;
};

// The headless host with CappedDos in place of its files.
class CappedHost : public qx::platform::Host {
 public:
  explicit CappedHost(std::unique_ptr<qx::platform::Host> host)
      : host_(std::move(host)), dos_(host_->dos()) {}
  qx::platform::Console& console() override { return host_->console(); }
  qx::platform::Keyboard& keyboard() override { return host_->keyboard(); }
  qx::platform::Dos& dos() override { return dos_; }
  qx::platform::Clock& clock() override { return host_->clock(); }
  std::string commandTail() override { return host_->commandTail(); }
  void logScreen(std::string_view reason) override { host_->logScreen(reason); }

 private:
  std::unique_ptr<qx::platform::Host> host_;
  CappedDos dos_;
};

// The setup file as the program writes it: path, title, six values, tag, id, date, time.
std::string setupFileText(int length, int width, bool formFeed) {
  std::string text = "C:\\$tovim.qk$\r\nQuorvex Program\r\nlpt1:\r\n";
  for (int value : {length, width, 6, 8})
    text.append(" ").append(std::to_string(value)).append("\r\n");
  text += formFeed ? "\f\r\n" : "\r\n";
  text += "Printer Setup 1\r\nQX-SETUP-01\r\n01-02-2026\r\n03:04:05\r\n";
  return text;
}

// Leaves only what this input puts there: files of an earlier run (the work file when it
// was kept, anything the program created) would change this run.
void clearFolder(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

void runOnce(std::string_view data) {
  auto byteAt = [&](std::size_t i) -> unsigned {
    return i < data.size() ? static_cast<unsigned char>(data[i]) : 0;
  };
  const unsigned flags = byteAt(0);
  const int width = static_cast<int>(byteAt(1)) + 1;
  const int length = byteAt(2) == 0 ? 1 : static_cast<int>(byteAt(2));
  std::string_view sources = data.size() > 3 ? data.substr(3) : std::string_view{};

  constexpr std::string_view kCut("\xff\x00", 2);
  auto nextPart = [&](std::string_view& rest) {
    std::size_t cut = rest.find(kCut);
    std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + kCut.size());
    return part;
  };
  std::string_view mainText = nextPart(sources);
  std::string_view includeText = nextPart(sources);
  std::string_view setupText = sources;

  const std::string& folder = scratchFolder();
  clearFolder(folder);
  std::string main = (flags & 1) ? "$INCLUDE \"INC.INC\"\r\n" : "";
  main += mainText;
  writeFile(folder + "/MAIN.BAS", main);
  writeFile(folder + "/INC.INC", includeText);
  if (flags & 16)
    writeFile(folder + "/$tovim.qk$", setupText);
  else if (flags & 2)
    writeFile(folder + "/$tovim.qk$", setupFileText(length, width, flags & 4));

  qx::platform::HostOptions options;
  options.clock = "2026-01-02 03:04:05";
  options.drives['C'] = folder;  // the program sees nothing of the machine but this folder
  options.startDirectory = folder;
  options.executablePath = folder + "/qxref";
  options.freeSpace = 1000000;
  options.commandTail = "/n=MAIN.BAS";
  // Setup, top-of-form notice, then typed lines for the include questions and the erase
  // question; error screens take what is left until the script runs out.
  std::string keys = "{Enter}{Enter}";
  for (int i = 0; i < 3; ++i) keys += (flags & 8) ? "n{Enter}" : "y{Enter}";
  keys += "y{Enter}";
  qx::platform::ParsedKeyScript script = qx::platform::parseKeyScript(keys);
  if (!script.error.empty()) abort();

  CappedHost host(qx::app::makeHeadlessHost(options, std::move(script.steps)));
  qx::session::Session session(host);
  try {
    qx::control::runProgram(session);  // closes the run's files on every way out
  } catch (const qx::session::ProgramExit&) {
  } catch (const qx::platform::InputExhausted&) {
  } catch (const qx::platform::DosError&) {
    // A numbered error no handler took: the host reports it and stops, as a run may.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runOnce(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
