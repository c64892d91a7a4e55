#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_options.h"

namespace qx::platform {

// The --fault words of a run, with the count of matching operations each has seen.
class FaultTable {
 public:
  FaultTable() = default;
  explicit FaultTable(std::vector<FaultSpec> specs);

  // Counts one `operation` on `subject` (DOS path or device name) against every spec and
  // gives the error number to inject, or 0. The first spec that fires wins.
  int check(std::string_view operation, std::string_view subject);
  bool empty() const { return armed_.empty(); }

 private:
  struct Armed {
    FaultSpec spec;
    long seen = 0;
  };
  std::vector<Armed> armed_;
};

// One kind of operation on one file or device, checked before each real operation.
struct FaultProbe {
  std::shared_ptr<FaultTable> table;  // may be empty: no faults
  std::string operation;
  std::string subject;
  bool armed() const { return table && !table->empty(); }
  int check() const { return armed() ? table->check(operation, subject) : 0; }
};

// Case-insensitive (ASCII) substring test; an empty needle is in everything.
bool containsNoCase(std::string_view haystack, std::string_view needle);

}  // namespace qx::platform
