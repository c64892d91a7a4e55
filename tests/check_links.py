#!/usr/bin/env python3
"""Checks a folder of qxref's hypertext pages: every href of every page names a file of the
folder and, after a '#', an id on that page. No link may leave the folder (no scheme, no
absolute path, no '..'), and no page may load anything from elsewhere.

    check_links.py DIR     prints each broken link and exits 1 when there is one
"""
import html.parser, os, sys, urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.hrefs, self.loads = set(), [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "link":
            self.loads.append(a.get("href", ""))
        elif "href" in a:
            self.hrefs.append(a["href"])
        for key in ("src", "srcset"):
            if key in a:
                self.loads.append(a[key])


def read_pages(folder):
    pages = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html"):
            page = Page()
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                page.feed(f.read())
            pages[name] = page
    return pages


def broken_links(folder):
    pages = read_pages(folder)
    broken = []
    for name, page in pages.items():
        for load in page.loads:
            broken.append(f"{name}: loads {load!r}")
        for href in page.hrefs:
            parts = urllib.parse.urlsplit(href)
            target = urllib.parse.unquote(parts.path) or name
            if parts.scheme or parts.netloc or "/" in target or target not in pages:
                broken.append(f"{name}: {href!r} names no page of the folder")
            elif parts.fragment and urllib.parse.unquote(parts.fragment) not in pages[target].ids:
                broken.append(f"{name}: {href!r} names no id of {target}")
    return pages, broken


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pages, broken = broken_links(sys.argv[1])
    for b in broken:
        print(b)
    if not pages:
        print(f"no pages in {sys.argv[1]}")
        return 1
    print(f"{len(pages)} pages, {sum(len(p.hrefs) for p in pages.values())} links, "
          f"{len(broken)} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
