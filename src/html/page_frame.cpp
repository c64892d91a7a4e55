/*
 * Writes the fixed text around a page's content into a string that the caller owns. beginPage
 * leaves the body element open, the caller appends its content, and endPage closes it, so the two
 * must be called once each, in that order. Both only append and keep no state between calls.
 */
#include "html/page_frame.h"

#include "html/html_text.h"

namespace qx::html {

namespace {

// One small sheet in every page: the pages stand alone, from a disk or a mail attachment.
constexpr std::string_view kStyle =
    "body{font:15px/1.45 system-ui,sans-serif;margin:0 auto;max-width:80rem;padding:0 .7rem;"
    "color:#111;background:#fff}"
    "h1{font-size:1.4rem}h2{font-size:1.15rem;margin-top:1.6rem;border-bottom:1px solid #ccc}"
    "h3{font-size:1rem}"
    "nav{padding:.45rem 0;border-bottom:1px solid #ccc;overflow-wrap:anywhere}"
    "a{color:#0645ad}"
    "table{border-collapse:collapse}td,th{padding:.15rem .6rem .15rem 0;text-align:left;"
    "vertical-align:top;overflow-wrap:anywhere}"
    ".src{font:14px/1.4 ui-monospace,'DejaVu Sans Mono',Consolas,monospace;margin:.6rem 0}"
    ".src>div{padding-left:4.8em;text-indent:-4.8em;white-space:pre-wrap;overflow-wrap:anywhere}"
    ".src>div>a:first-child{display:inline-block;width:3.9em;margin-right:.9em;text-indent:0;"
    "text-align:right;color:#777;text-decoration:none;user-select:none}"
    ".src>div:target{background:#fff3a6}"
    ".src a[href*='#v-']{color:#124;text-decoration:none;border-bottom:1px dotted #124}"
    ".q{color:#a31515}.c{color:#2e7d32}.m{color:#6a1b9a}"
    ".de{background:#fde0e0}.dw{background:#fff0d0}.dn{background:#e8eefc}"
    ".msg{display:block;text-indent:0;font:13px/1.4 system-ui,sans-serif;color:#600}"
    ".inc{font-family:system-ui,sans-serif;margin-left:1em}"
    ".e{margin:.15rem 0;padding-left:1.5em;text-indent:-1.5em;overflow-wrap:anywhere}"
    ".nm{font-family:ui-monospace,'DejaVu Sans Mono',monospace;font-weight:600}"
    ".nd{color:#b00}.k{color:#666;font-size:.85em}.f{color:#555}"
    ".filter{margin:.5rem 0;padding:.3rem;width:min(20rem,100%)}"
    "@media (max-width:40rem){.src>div{padding-left:3.6em;text-indent:-3.6em}"
    ".src>div>a:first-child{width:2.9em;margin-right:.7em}body{font-size:14px}}"
    "@media print{nav,.filter{display:none}a,.src a[href]{color:inherit;text-decoration:none;"
    "border:0}.src>div{break-inside:avoid}body{max-width:none}}";

}  // namespace

// Whatever is already in the string stays in front of the doctype, so a page normally starts with
// an empty one.
void beginPage(std::string& out, std::string_view cp437Title) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=\"generator\" content=\"qxref\">\n<title>";
  // The title is the one part that goes through appendText; the style sheet and script are added
  // byte for byte.
  appendText(out, cp437Title);
  out += "</title>\n<style>";
  // The sheet recognises links to variables by "#v-" in their address. That is the letter and dash
  // SitePlan puts before a variable's name, so a change to one needs the other.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
}

void endPage(std::string& out, std::string_view script) {
  // With no script there is no script element at all, not an empty one.
  if (!script.empty()) {
    out += "<script>";
    // Copied unescaped, so the script must not contain its own closing tag, which would end the
    // element early. Standing last in the body, it runs when the content before it has been
    // parsed.
    out += script;
    out += "</script>\n";
  }
  out += "</body>\n</html>\n";
}

}  // namespace qx::html
