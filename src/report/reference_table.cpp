#include "report/reference_table.h"

#include <algorithm>

namespace qx::report {

void ReferenceLoader::add(const std::string& record) {
  if (record == previous_) return;
  previous_ = record;
  ++loaded_;
  if (record.empty()) return;  // an empty entry is no entry
  distinct_.insert(record);
  if (greatestCount_ == 0 || greatest_ < record) {
    greatest_ = record;
    greatestCount_ = 1;
  } else if (record == greatest_) {
    ++greatestCount_;
  }
}

long ReferenceLoader::lastRepeatIndex() const {
  if (greatestCount_ == 0) return loaded_;
  return loaded_ - greatestCount_ + 1;
}

std::vector<std::string> ReferenceLoader::takeSorted() {
  std::vector<std::string> table;
  table.reserve(distinct_.size());
  while (!distinct_.empty())
    table.push_back(std::move(distinct_.extract(distinct_.begin()).value()));
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace qx::report
