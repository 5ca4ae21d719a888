#!/usr/bin/env python3
"""scripts/check-sanitizer-use must name every sanitizer interface a build without the sanitizer compiles, and
no other: a plain `cmake -B build` stopped at the link of a test that called the sanitizer's allocator
hooks unguarded, which the sanitizer builds of CI never saw."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-sanitizer-use")

DECLARATION = 'extern "C" void __sanitizer_print_stack_trace();\n'

# (name, file, text, faulty): each source alone in a tree.
CASES = [
    ("an unguarded declaration", "unit/tests/A.cpp", DECLARATION, True),
    ("an unguarded use", "unit/A.cpp", "void F() { __asan_poison_memory_region(0, 0); }\n", True),
    ("under __SANITIZE_ADDRESS__", "unit/A.cpp", "#if defined(__SANITIZE_ADDRESS__)\n" + DECLARATION + "#endif\n",
     False),
    ("under __has_feature", "unit/A.cpp",
     "#if defined(__has_feature)\n#if __has_feature(thread_sanitizer)\n" + DECLARATION + "#endif\n#endif\n", False),
    ("under a macro defined under a sanitizer test", "unit/A.cpp",
     "#ifdef __SANITIZE_THREAD__\n#define HOOKS 1\n#endif\n#ifdef HOOKS\n" + DECLARATION + "#endif\n", False),
    ("in the #else of a sanitizer test", "unit/A.cpp",
     "#if defined(__SANITIZE_ADDRESS__)\nint a;\n#else\n" + DECLARATION + "#endif\n", True),
    ("in the #else of a plain test", "unit/A.cpp",
     "#if !defined(__SANITIZE_ADDRESS__)\nint a;\n#else\n" + DECLARATION + "#endif\n", False),
    ("under an #if that says nothing of sanitizers", "unit/A.cpp", "#if 1\n" + DECLARATION + "#endif\n", True),
    ("after the guard's #endif", "unit/A.cpp",
     "#ifdef __SANITIZE_ADDRESS__\nint a;\n#endif\n" + DECLARATION, True),
    ("declared weak", "unit/A.cpp",
     'extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));\n'
     "void F() { if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace(); }\n", False),
    ("in a fuzz target, built with the sanitizers only", "unit/fuzz/AFuzz.cpp", DECLARATION, False),
    ("named in a comment", "unit/A.cpp", "// __sanitizer_print_stack_trace would print the stack\n", False),
]


class SanitizerUse(unittest.TestCase):
    def check(self, path, text):
        root = tempfile.mkdtemp(prefix="kerf-sanitizer-use-")
        self.addCleanup(shutil.rmtree, root)
        os.makedirs(os.path.dirname(os.path.join(root, path)))
        with open(os.path.join(root, path), "w", encoding="utf-8") as file:
            file.write(text)
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return run.returncode, run.stderr

    def testEachCaseIsNamedExactlyWhenABuildWithoutTheSanitizerCompilesIt(self):
        for name, path, text, faulty in CASES:
            with self.subTest(name):
                status, faults = self.check(path, text)
                self.assertEqual(status, 1 if faulty else 0, faults)
                if faulty:
                    self.assertIn(path + ":", faults)


if __name__ == "__main__":
    unittest.main()
