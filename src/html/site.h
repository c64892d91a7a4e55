#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "html/index_pages.h"
#include "html/page_frame.h"
#include "xref/cross_reference.h"

namespace qx::html {

// The bytes of a file read, as the run read them.
using SourceReader = std::function<std::string(const xref::SourceFile&)>;

// A page no larger than this opens at once in a browser; a file's pages are parted to fit.
inline constexpr std::size_t kPageBudget = 2 * 1024 * 1024;

// Every page of the site, through the sink: the index pages and each file's pages. With more
// than one worker the pages are measured and written on that many threads, the sink called
// from each (one page at a time for each thread).
void buildSite(const xref::CrossReference& xref, const RunFacts& facts, const SourceReader& read,
               const PageSink& sink, std::size_t pageBudget = kPageBudget, unsigned workers = 1);

}  // namespace qx::html
