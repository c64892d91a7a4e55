// Runs the whole program in process on arbitrary sources: the first pass, the reports and
// the closing steps, on the headless host with a frozen clock and a fixed key script.
//
// Input: a flags byte, a page-width byte and a page-length byte, then the main source; the
// first 0xFF 0x00 pair in it ends the main source and starts the included file.
//   flags bit 0: the main source starts with  $INCLUDE "INC.INC"
//   flags bit 1: a setup file gives the width (byte + 1, so 1..256) and the length (1..255)
//   flags bit 2: with the setup file, page format control is on
//   flags bit 3: the include question is answered "n"
// Missing header bytes count as 0. A run ends when the program ends or the script runs out.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "control/error_handling.h"
#include "control/run_context.h"
#include "control/run_program.h"
#include "platform/dos_error.h"
#include "platform/host_main.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder of this process: drive C: and the program's own directory. It goes
// when the process ends normally; a crash leaves it for a look.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qxfuzz_XXXXXX";
    if (!mkdtemp(path_.data())) abort();
  }
  ~ScratchFolder() {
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

// The setup file as the program writes it: path, title, six values, tag, id, date, time.
std::string setupFileText(int length, int width, bool formFeed) {
  std::string text;
  for (const std::string& line :
       {std::string("C:\\$tovim.qk$"), std::string("Quorvex Program"), std::string("lpt1:"),
        " " + std::to_string(length), " " + std::to_string(width), std::string(" 6"),
        std::string(" 8"), std::string(formFeed ? "\f" : ""), std::string("Printer Setup 1"),
        std::string("QX-SETUP-01"), std::string("01-02-2026"), std::string("03:04:05")})
    text += line + "\r\n";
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

  std::string_view mainText = sources, includeText;
  std::size_t cut = sources.find(std::string_view("\xff\x00", 2));
  if (cut != std::string_view::npos) {
    mainText = sources.substr(0, cut);
    includeText = sources.substr(cut + 2);
  }

  const std::string& folder = scratchFolder();
  clearFolder(folder);
  std::string main = (flags & 1) ? "$INCLUDE \"INC.INC\"\r\n" : "";
  main += mainText;
  writeFile(folder + "/MAIN.BAS", main);
  writeFile(folder + "/INC.INC", includeText);
  if (flags & 2) writeFile(folder + "/$tovim.qk$", setupFileText(length, width, flags & 4));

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

  std::unique_ptr<qx::platform::Host> host =
      qx::platform::makeHeadlessHost(options, std::move(script.steps));
  qx::RunContext ctx(*host);
  try {
    qx::control::runProgram(ctx);
  } catch (const qx::control::ProgramExit&) {
  } catch (const qx::platform::InputExhausted&) {
  } catch (const qx::platform::DosError&) {
    // A numbered error no handler took: the host reports it and stops, as a run may.
  }
  qx::closeAllFiles(ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runOnce(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
