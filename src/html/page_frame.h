#pragma once

#include <functional>
#include <string>
#include <string_view>

// What every page shares: the head with its style sheet, and how a finished page leaves.
namespace qx::html {

// Receives each finished page: its file name in the site's folder and its bytes.
using PageSink = std::function<void(const std::string& name, const std::string& html)>;

// The doctype, head (title from code page 437 text) and the opening of the body.
void beginPage(std::string& out, std::string_view cp437Title);
// `script`, when given, is placed inline at the end of the body.
void endPage(std::string& out, std::string_view script = {});

}  // namespace qx::html
