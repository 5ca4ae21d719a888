#!/usr/bin/env python3
"""The README and the documents under docs/: every relative link and picture resolves, the two commands the
README gives exist, and the README stays a five-minute read."""

import glob
import os
import re
import shutil
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# A link or picture target of Markdown: [text](target) or ![text](target "title").
LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")


def documents(root):
    return [os.path.join(root, "README.md"), os.path.join(root, "ARCHITECTURE.md")] + \
        sorted(glob.glob(os.path.join(root, "docs", "**", "*.md"), recursive=True))


def broken_links(path):
    """The relative targets of path's links that name no file or folder, with their lines."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    broken = []
    for match in LINK.finditer(text):
        target = match.group(1)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
            continue
        local = target.split("#", 1)[0]
        if not os.path.exists(os.path.join(os.path.dirname(path), local)):
            broken.append((text.count("\n", 0, match.start()) + 1, target))
    return broken


def readme_commands(text):
    """The commands of the README's indented code lines that name a script of the checkout."""
    return sorted({line.split()[0] for line in text.splitlines()
                   if re.match(r"^ {4,}scripts/\S+", line)})


class Links(unittest.TestCase):
    def testEveryRelativeLinkOfTheReadmeAndTheDocumentsResolves(self):
        for path in documents(ROOT):
            with self.subTest(os.path.relpath(path, ROOT)):
                self.assertTrue(os.path.isfile(path))
                self.assertEqual(broken_links(path), [])

    def testTheCheckNamesWhatDoesNotResolve(self):
        folder = tempfile.mkdtemp(prefix="kerf-docs-")
        self.addCleanup(shutil.rmtree, folder)
        os.makedirs(os.path.join(folder, "docs", "images"))
        open(os.path.join(folder, "docs", "images", "a.png"), "w").close()
        cases = [
            ("[there](docs/images/a.png)", []),
            ("![picture](docs/images/a.png \"title\")", []),
            ("[a folder](docs/) and [a part](docs/images/a.png#top)", []),
            ("[outside](https://example.org/x) [anchor](#top) [mail](mailto:a@b.c)", []),
            ("[gone](docs/missing.md)", [(1, "docs/missing.md")]),
            ("text\n\n![gone](docs/images/b.png)", [(3, "docs/images/b.png")]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                path = os.path.join(folder, "README.md")
                with open(path, "w", encoding="utf-8") as file:
                    file.write(text)
                self.assertEqual(broken_links(path), expected)


class Readme(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
            self.text = file.read()

    def testItsTwoCommandsExistAndRun(self):
        commands = readme_commands(self.text)
        self.assertEqual(commands, ["scripts/run", "scripts/test"])
        for command in commands:
            self.assertTrue(os.access(os.path.join(ROOT, command), os.X_OK), command)

    def testItStaysShort(self):
        self.assertLessEqual(len(self.text), 12000)

    def testItShowsAPictureOfTheEditorFromDocsImages(self):
        pictures = [match.group(1) for match in LINK.finditer(self.text) if match.group(0).startswith("!")]
        self.assertTrue(any(picture.startswith("docs/images/") for picture in pictures), pictures)


if __name__ == "__main__":
    unittest.main()
