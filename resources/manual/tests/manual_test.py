#!/usr/bin/python3
"""The manual: the build writes it into its share/ folder and `cmake --install` puts it below the shared-data
folder (<prefix>/share/Orvane/Kerf/Documentation/index.html), where the main menu's "User Manual" opens it;
every link and picture of every page resolves there, and make_manual.py points links at pages and pictures and
leaves the text of a link that would lead nowhere. The build passes KERF_BUILD (its folder).

    manual_test.py Installed.testTheBuildWritesTheManualAndTheInstallPutsItBelowTheSharedData
"""

import filecmp
import os
import re
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("KERF_BUILD", "")
HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_MANUAL = os.path.join(HERE, "..", "make_manual.py")
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
PLACE = os.path.join("share", "Orvane", "Kerf", "Documentation")
REFERENCE = re.compile(r'(?:href|src)="([^"]+)"')
ANCHOR = re.compile(r'id="([^"]+)"')


def pages(folder):
    return sorted(os.path.relpath(os.path.join(at, name), folder) for at, _, names in os.walk(folder)
                  for name in names if name.endswith(".html"))


def broken(folder):
    """The references of the pages below folder that lead to no file, or to no anchor of the page they name."""
    found = []
    for page in pages(folder):
        with open(os.path.join(folder, page), encoding="utf-8") as file:
            text = file.read()
        for reference in REFERENCE.findall(text):
            if reference.startswith(("http:", "https:", "mailto:")):
                continue
            path, _, fragment = reference.partition("#")
            target = os.path.normpath(os.path.join(folder, os.path.dirname(page), path)) if path else \
                os.path.join(folder, page)
            if not os.path.isfile(target):
                found.append((page, reference))
            elif fragment:
                with open(target, encoding="utf-8") as file:
                    if fragment not in ANCHOR.findall(file.read()):
                        found.append((page, reference))
    return found


class Installed(unittest.TestCase):
    def testTheBuildWritesTheManualAndTheInstallPutsItBelowTheSharedData(self):
        built = os.path.join(BUILD, PLACE)
        self.assertTrue(os.path.isfile(os.path.join(built, "index.html")), f"the build wrote no {built}/index.html")
        with tempfile.TemporaryDirectory(prefix="kerf-manual-") as prefix:
            result = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix, "--component", "documentation"],
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            installed = os.path.join(prefix, PLACE)
            self.assertTrue(os.path.isfile(os.path.join(installed, "index.html")))
            comparison = filecmp.dircmp(built, installed)
            self.assertEqual((comparison.left_only, comparison.right_only, comparison.diff_files), ([], [], []))
            self.assertIn("docs/scripting.html", pages(installed))
            self.assertIn("docs/script-reference/index.html", pages(installed))
            self.assertTrue(os.path.isfile(os.path.join(installed, "docs", "images", "editor.png")))
            self.assertEqual(broken(installed), [])
            with open(os.path.join(installed, "index.html"), encoding="utf-8") as file:
                index = file.read()
            self.assertIn("<title>Kerf</title>", index)
            self.assertIn('<h2 id="a-first-session">A first session</h2>', index)
            self.assertIn('<a href="docs/scripting.html">', index)


class Links(unittest.TestCase):
    def write(self, folder, path, text):
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        with open(os.path.join(folder, path), "w", encoding="utf-8") as file:
            file.write(text)

    def testLinksLeadToPagesAndPicturesAndOtherPathsLeaveTheirText(self):
        with tempfile.TemporaryDirectory(prefix="kerf-manual-") as folder:
            source, output = os.path.join(folder, "source"), os.path.join(folder, "out")
            self.write(source, "README.md", "# Tool\n\n![shot](docs/images/shot.png)\n\n"
                       "[guide](docs/guide.md), [its part](docs/guide.md#second-part), [code](src/main.cpp), "
                       "[site](https://example.org/x) and [here](#tool).\n\n1. A step:\n\n       run it\n\n"
                       "   Then this.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")
            self.write(source, "ARCHITECTURE.md", "# Layout\n")
            self.write(source, "docs/guide.md", "# Guide\n\nBack to [the start](../README.md).\n\n"
                       "## Second part\n\nSee [the reference](reference/README.md).\n")
            self.write(source, "docs/reference/README.md", "# Reference\n\n[Guide](../guide.md)\n")
            self.write(source, "docs/images/shot.png", "png")
            self.write(source, "docs/images/unused.png", "png")
            result = subprocess.run([MAKE_MANUAL, source, output], capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(pages(output), ["ARCHITECTURE.html", "docs/guide.html", "docs/reference/index.html",
                                             "index.html"])
            self.assertEqual(sorted(os.listdir(os.path.join(output, "docs", "images"))), ["shot.png"],
                             "only the pictures the pages show")
            self.assertEqual(broken(output), [])
            with open(os.path.join(output, "index.html"), encoding="utf-8") as file:
                index = file.read()
            for expected in ('<a href="docs/guide.html">guide</a>', '<a href="docs/guide.html#second-part">',
                             ', code, <a href="https://example.org/x">', '<a href="#tool">',
                             '<img src="docs/images/shot.png"', "<pre><code>run it\n</code></pre>",
                             "<p>Then this.</p>\n</li>", "<td>1</td>"):
                self.assertIn(expected, index)
            self.assertNotIn("src/main.cpp", index)
            with open(os.path.join(output, "docs", "reference", "index.html"), encoding="utf-8") as file:
                reference = file.read()
            self.assertIn('<a href="../guide.html">Guide</a>', reference)
            self.assertIn('<nav><a href="../../index.html">', reference)

    def testAPageOfADocumentSinceRemovedGoesAtTheNextRun(self):
        with tempfile.TemporaryDirectory(prefix="kerf-manual-") as folder:
            source, output = os.path.join(folder, "source"), os.path.join(folder, "out")
            self.write(source, "README.md", "# Tool\n")
            self.write(source, "ARCHITECTURE.md", "# Layout\n")
            self.write(source, "docs/old.md", "# Old\n")
            subprocess.run([MAKE_MANUAL, source, output], check=True, timeout=60)
            os.remove(os.path.join(source, "docs", "old.md"))
            subprocess.run([MAKE_MANUAL, source, output], check=True, timeout=60)
            self.assertEqual(pages(output), ["ARCHITECTURE.html", "index.html"])


if __name__ == "__main__":
    unittest.main()
