#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "scan/progress.h"
#include "scan/scan_state.h"

// Physical lines to logical lines, statements and words.
namespace qx::scan {

// What became of a physical line.
enum class LineOutcome {
  dropped,    // blank or a comment line; nothing more to do
  continued,  // it ends with "_": it waits in pendingContinuation for the next line
  label,      // a label line, recorded
  complete,   // its statements were processed; includeLineCopy awaits the $INCLUDE check
  abandoned,  // a metastatement ended the line; no $INCLUDE check
};

// The state the scan works on, where its items go and where it shows progress.
struct LineScan {
  ScanState& state;
  classify::ItemSink& items;
  Progress& progress;
  // Which sinks `items` and `progress` are, told at the first line: the program's own are
  // final classes, whose calls for every word can be made directly.
  enum class Sinks : unsigned char { unknown, listOne, tape, other };
  Sinks sinks = Sinks::unknown;
  // Buffers reused from line to line, so that a line costs no allocation.
  std::string line = {};       // the line as it is scanned
  std::string statement = {};  // a masked statement, or a metastatement
  std::string word = {};       // a word that gains "()"
  std::string item = {};       // a statement recorded whole
  std::string upper = {};      // a statement upper-cased for its words' records
  std::string record = {};     // the record of a word that gains "()"
};

LineOutcome processLogicalLine(LineScan& scan, std::string_view physicalLine);

// Each string literal becomes " " + maskChar + " "; a literal that ends the text, or one that
// is never closed, is dropped with everything after its opening quote. The result is a view
// into `out` (which the text must not be part of), followed by 16 bytes of it.
std::string_view maskStrings(std::string_view text, std::string& out, Progress& progress);
// The length of the line without its apostrophe comment (an apostrophe outside literals).
size_t commentCut(std::string_view line);

}  // namespace qx::scan
