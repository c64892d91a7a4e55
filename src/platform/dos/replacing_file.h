#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/faults.h"

namespace qx::platform {

// A file written under a temporary name beside the one it replaces, and renamed over it only
// once every byte is out and on the disk: a failure on the way, or a file never closed, leaves
// the old one as it was (and no temporary behind).
class ReplacingFile : public OutputFile {
 public:
  // Throws DosError when the temporary cannot be made. `writeBehind` as for HostOutputFile.
  ReplacingFile(const std::string& hostPath, FaultProbe writeProbe, bool writeBehind = true);
  ~ReplacingFile() override;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void write(std::string_view bytes) override;
  void close() override;

 private:
  void abandon();

  std::string target_, temporary_;
  int syncFd_ = -1;  // the temporary's, kept to reach the disk after the writer closes
  std::unique_ptr<OutputFile> out_;
  bool done_ = false;
};

}  // namespace qx::platform
