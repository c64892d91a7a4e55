// makeHostDos lives apart from HostDos so that HostDos can be tested without a real console.
#include "platform/dos/host_dos.h"
#include "platform/host_services.h"
#include "platform/terminal/signals.h"

namespace qx::platform {

namespace {

class ConsoleDevice : public ConsoleWriter {
 public:
  explicit ConsoleDevice(Console& console) : console_(console) {}
  void print(std::string_view text) override { console_.print(text); }
  void newline() override { console_.newline(); }

 private:
  Console& console_;
};

}  // namespace

std::unique_ptr<Dos> makeHostDos(const HostOptions& options, Console& console) {
  return std::make_unique<HostDos>(options, std::make_unique<ConsoleDevice>(console),
                                   terminal::signalWatch());
}

}  // namespace qx::platform
