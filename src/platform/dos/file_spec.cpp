/*
 * Splits a file spec into drive, directory, base name and extension by text alone, without looking
 * at the disk. The name is found by walking the components from the left, and the directory is
 * what remains once the other parts are cut from the ends of the whole spec.
 */
#include "platform/dos/file_spec.h"

namespace qx::platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Removes `x` from the front as often as it stands there in a row.
void stripLeading(std::string_view& text, std::string_view x) {
  // Every text starts with an empty one, so the loop below would never end.
  if (x.empty()) return;
  while (text.starts_with(x)) text.remove_prefix(x.size());
}

void stripTrailing(std::string_view& text, std::string_view x) {
  if (x.empty()) return;
  while (text.ends_with(x)) text.remove_suffix(x.size());
}

}  // namespace

FileSpecParts splitFileSpec(std::string_view spec) {
  FileSpecParts parts;
  std::string_view w = spec;

  std::string_view p;
  if (auto colon = w.find(':'); colon != std::string_view::npos) {
    p = w.substr(0, colon);
    parts.drive = std::string(p) + ':';
  }
  stripLeading(w, p);
  while (!w.empty() && (w.front() == ':' || isSeparator(w.front()))) w.remove_prefix(1);

  // The last component wins.
  std::string_view base, ext;
  while (!w.empty()) {
    // Cleared for each component, so a spec that ends in a separator is left with an empty name.
    base = ext = {};
    while (!w.empty() && isSeparator(w.front())) w.remove_prefix(1);
    std::string_view c = w;
    for (size_t i = 0; i < w.size(); ++i) {
      if (isSeparator(w[i])) {
        c = w.substr(0, i);
        break;
      }
    }
    stripLeading(w, c);
    base = c.substr(0, c.find('.'));
    ext = c;
    stripLeading(ext, base);
  }
  parts.baseName = std::string(base);
  parts.extension = std::string(ext);

  // For "C:\PROG\PROG.BAS" the cuts leave "C:\PROG\PROG", then "C:\PROG\", then "\PROG\". The
  // separator stops the base name from being cut twice.
  std::string_view dir = spec;
  stripTrailing(dir, ext);
  stripTrailing(dir, ".");
  stripTrailing(dir, base);
  stripLeading(dir, parts.drive);
  parts.directory = std::string(dir);
  return parts;
}

std::string driveOf(std::string_view spec) { return splitFileSpec(spec).drive; }
std::string directoryOf(std::string_view spec) { return splitFileSpec(spec).directory; }

std::string workBaseOf(std::string_view spec) {
  const FileSpecParts parts = splitFileSpec(spec);
  std::string base = parts.baseName;
  const std::string_view ext = parts.extension;
  // For ".old.bas" the last dot is at 4, so ".old" joins the base; for ".BAS" it is at 0 and
  // nothing is added.
  if (const size_t last = ext.rfind('.'); last != std::string_view::npos && last != 0)
    base.append(ext.substr(0, last));
  return parts.drive + parts.directory + base;
}

}  // namespace qx::platform
