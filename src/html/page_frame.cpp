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
    "a{color:#0645ad}a.v{color:#124;text-decoration:none;border-bottom:1px dotted #124}"
    "a.n{color:#8a3b00}"
    "table{border-collapse:collapse}td,th{padding:.15rem .6rem .15rem 0;text-align:left;"
    "vertical-align:top;overflow-wrap:anywhere}"
    ".src{font:14px/1.4 ui-monospace,'DejaVu Sans Mono',Consolas,monospace;margin:.6rem 0}"
    ".ln{display:grid;grid-template-columns:4.2em 1fr;white-space:pre-wrap;"
    "overflow-wrap:anywhere}"
    ".ln:target{background:#fff3a6}"
    ".no{color:#777;text-align:right;padding-right:.9em;text-decoration:none;user-select:none}"
    ".q{color:#a31515}.c{color:#2e7d32}.m{color:#6a1b9a}"
    ".dg.e{background:#fde0e0}.dg.w{background:#fff0d0}.dg.n{background:#e8eefc}"
    ".dg:target{outline:2px solid #c90}"
    ".msg{grid-column:2;font:13px/1.4 system-ui,sans-serif;color:#600}"
    ".inc{font-family:system-ui,sans-serif;margin-left:1em}"
    ".e{margin:.15rem 0;padding-left:1.5em;text-indent:-1.5em;overflow-wrap:anywhere}"
    ".nm{font-family:ui-monospace,'DejaVu Sans Mono',monospace;font-weight:600}"
    ".nd{color:#b00}.k{color:#666;font-size:.85em}.f{color:#555}"
    ".filter{margin:.5rem 0;padding:.3rem;width:min(20rem,100%)}"
    "@media (max-width:40rem){.ln{grid-template-columns:3.2em 1fr}body{font-size:14px}}"
    "@media print{nav,.filter{display:none}a,a.v{color:inherit;text-decoration:none;border:0}"
    ".ln{break-inside:avoid}body{max-width:none}}";

}  // namespace

void beginPage(std::string& out, std::string_view cp437Title) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=\"generator\" content=\"qxref\">\n<title>";
  appendText(out, cp437Title);
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
}

void endPage(std::string& out, std::string_view script) {
  if (!script.empty()) {
    out += "<script>";
    out += script;
    out += "</script>\n";
  }
  out += "</body>\n</html>\n";
}

}  // namespace qx::html
