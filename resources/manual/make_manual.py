#!/usr/bin/python3
"""Writes Kerf's manual: README.md, ARCHITECTURE.md and every document under docs/ as HTML pages, with the
pictures they show, into one folder that opens at index.html (the README).

    make_manual.py SOURCE OUTPUT

The documents are CommonMark with tables, read by markdown-it (python3-markdown-it). Each page keeps its
document's place below SOURCE (a README.md becomes the index.html of its folder), so a link between documents,
or to a picture, reads as it did; headings get the anchors a link names them by ("#processing-notes"). A link
to anything else of the checkout (a source folder, a test's data) would lead nowhere in an installed manual:
its text stays, without the link.
"""

import html
import os
import posixpath
import re
import shutil
import sys

try:
    from markdown_it import MarkdownIt
except ImportError:
    sys.exit("make_manual.py: python3-markdown-it is missing (scripts/setup installs it)")

PICTURES = (".png", ".jpg", ".jpeg", ".gif", ".svg")
STYLE = """body { max-width: 52em; margin: 2em auto; padding: 0 1em; font: 16px/1.5 sans-serif; color: #222; }
nav { margin-bottom: 1em; } img { max-width: 100%; }
code, pre { font-family: monospace; background: #f3f3f3; } pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }"""


def documents(source):
    """The documents' paths below source, "/"-separated."""
    found = ["README.md", "ARCHITECTURE.md"]
    for folder, _, files in sorted(os.walk(os.path.join(source, "docs"))):
        for name in sorted(files):
            if name.endswith(".md"):
                found.append(posixpath.join(os.path.relpath(folder, source).replace(os.sep, "/"), name))
    return found


def page_of(document):
    """The page a document becomes."""
    folder, name = posixpath.split(document)
    return posixpath.join(folder, "index.html" if name == "README.md" else name[:-3] + ".html")


def anchor(text):
    """A heading's anchor as links write it: lower case, spaces as hyphens, no punctuation."""
    return re.sub(r"[^\w\- ]", "", text.strip().lower()).replace(" ", "-")


class Page:
    """One document read into markdown-it's tokens, its links pointed at the manual."""

    def __init__(self, source, document, pages, pictures):
        self.source, self.document, self.pages, self.pictures = source, document, pages, pictures

    def target(self, reference):
        """Where reference leads in the manual: itself, a page, a picture, or None for nowhere."""
        if reference.startswith(("#", "http:", "https:", "mailto:")):
            return reference
        path, hash_mark, fragment = reference.partition("#")
        here = posixpath.dirname(self.document)
        named = posixpath.normpath(posixpath.join(here, path))
        if named in self.pages:
            return posixpath.relpath(self.pages[named], here) + hash_mark + fragment
        if named.lower().endswith(PICTURES) and os.path.isfile(os.path.join(self.source, named)):
            self.pictures.add(named)
            return reference
        return None

    def relink(self, children):
        """The inline tokens with links pointed at the manual; a link that leads nowhere leaves its text."""
        kept, dropped = [], 0
        for token in children:
            if token.type == "image":
                self.target(token.attrGet("src") or "")
            if token.type == "link_open":
                target = self.target(token.attrGet("href") or "")
                if target is None:
                    dropped += 1
                    continue
                token.attrSet("href", target)
            if token.type == "link_close" and dropped:
                dropped -= 1
                continue
            kept.append(token)
        return kept

    def render(self, text):
        parser = MarkdownIt("commonmark").enable("table")
        tokens = parser.parse(text)
        for at, token in enumerate(tokens):
            if token.type == "heading_open":
                token.attrSet("id", anchor(tokens[at + 1].content))
            if token.type == "inline" and token.children:
                token.children = self.relink(token.children)
        return parser.renderer.render(tokens, parser.options, {})


def title_of(text):
    for line in text.splitlines():
        if line.startswith("# "):
            return line[2:].strip()
    return "Kerf"


def write_page(source, output, document, pages, pictures):
    with open(os.path.join(source, document), encoding="utf-8") as file:
        text = file.read()
    body = Page(source, document, pages, pictures).render(text)
    page = pages[document]
    index = posixpath.relpath("index.html", posixpath.dirname(page))
    path = os.path.join(output, page)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(f"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                   f"<title>{html.escape(title_of(text))}</title>\n<style>\n{STYLE}\n</style>\n</head>\n<body>\n"
                   f"<nav><a href=\"{index}\">Kerf manual</a></nav>\n{body}</body>\n</html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_manual.py SOURCE OUTPUT")
    source, output = sys.argv[1], sys.argv[2]
    listed = documents(source)
    pages = {document: page_of(document) for document in listed}
    pictures = set()
    # Written anew: a page of a document since removed must not stay behind.
    shutil.rmtree(output, ignore_errors=True)
    for document in listed:
        write_page(source, output, document, pages, pictures)
    for picture in sorted(pictures):
        os.makedirs(os.path.join(output, posixpath.dirname(picture)), exist_ok=True)
        shutil.copyfile(os.path.join(source, picture), os.path.join(output, picture))


if __name__ == "__main__":
    main()
