#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"
#include "platform/screen/console.h"
#include "platform/thread_budget.h"
#include "report/record_feed.h"
#include "report/reference_table.h"

namespace qx::report {

class ReferencePreload;
struct PreloadLimits;

// What reading the work file back needs of the run.
struct ReadBackRun {
  platform::Dos& dos;
  platform::Console& console;  // the progress rows
  // A failed host operation: returns to have it tried again from its beginning, or throws.
  std::function<void(const platform::DosError&)> handleError;
  std::function<void()> pollPauseKeys;
  long& recordCount;  // the count the error screen shows
};

struct SortedReferences {
  ReferenceTable table;
  long lastRepeatIndex = 0;  // see ReferenceLoader::lastRepeatIndex
};

// The work file: the pass writes its records, the reports read them back sorted.
//
// With the thread budget's preload, the records are also loaded into the reference index on a
// thread of its own as they are written, and the index is sorted as soon as the pass ends;
// reading the file back then only checks, by digests noted at the progress rows, that it
// holds what was loaded. Whichever way, the rows, the counts and the table are those of a
// plain read of the file: a file that does not hold what was written is loaded as it stands.
class WorkFile {
 public:
  WorkFile();
  // `limits` bound what is loaded beside the pass (tests make them small).
  explicit WorkFile(const PreloadLimits& limits);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Takes `file`, just opened as `name`, for the pass's records.
  void startWriting(std::string name, std::unique_ptr<platform::OutputFile> file,
                    const platform::ThreadBudget& threads);
  bool writing() const { return output_ != nullptr; }
  // One record; a failed write throws the file's DosError and may be tried again.
  void write(std::string_view record) {
    output_->writeLine(record);
    // Once written, and once only, retries or not.
    if (feed_) feed_->add(record);
  }
  // Closes the file written; a failed close may be tried again.
  void close();

  // Reads the file back from its start, with the progress rows, and loads its records. The
  // file read stays open until closeAll.
  void load(ReadBackRun& run);
  // What load loaded, sorted; everything loaded is let go.
  SortedReferences takeSorted();

  // Lets go of everything loaded (out of memory); the files stay as they are.
  void releaseMemory();
  // The file written (a failing close dropped), then the file read.
  void closeAll();

 private:
  std::unique_ptr<PreloadLimits> limits_;
  std::string name_;
  unsigned sortParts_ = 1;
  std::unique_ptr<platform::OutputFile> output_;
  std::unique_ptr<platform::InputFile> input_;
  std::unique_ptr<ReferencePreload> preload_;
  RecordFeed* feed_ = nullptr;            // the preload's, while there is one
  std::optional<ReferenceLoader> fresh_;  // loads the file when the preload's cannot
  ReferenceLoader* loaded_ = nullptr;     // the one load left the records in
};

}  // namespace qx::report
