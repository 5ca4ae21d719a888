#!/usr/bin/env python3
"""scripts/check-packages: this build's files all come from what scripts/setup installs, and the check
names a file whose package setup lacks."""

import importlib.machinery
import importlib.util
import os
import subprocess
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-packages")
BUILD = os.environ.get("KERF_BUILD", os.path.join(ROOT, "build", "test"))


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_packages", SCRIPT)
    spec = importlib.util.spec_from_loader("check_packages", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


check = load_check()

# Installed packages as dpkg-query prints them: name, status, Depends, Pre-Depends, Provides.
STATUS = "\n".join([
    "tool\tinstall ok installed\tlibtool1 (>= 1.0), libmissing | libpresent:amd64\t\t",
    "libtool1\tinstall ok installed\t\tlibc\t",
    "libc\tinstall ok installed\t\t\t",
    "libpresent\tinstall ok installed\tvirtual-thing\t\t",
    "provider\tinstall ok installed\t\t\tvirtual-thing (= 2)",
    "stray\tinstall ok installed\t\t\t",
    "removed\tdeinstall ok config-files\t\t\t",
])


class Check(unittest.TestCase):
    def testReachesDependsPreDependsAlternativesAndProviders(self):
        depends, providers = check.parse_status(STATUS)
        self.assertEqual(check.closure({"tool", "notinstalled"}, depends, providers),
                         {"tool", "libtool1", "libc", "libpresent", "provider"})

    def testNamesOnlyFilesOfPackagesNotReached(self):
        owners = {"/a": {"libc"}, "/b": {"stray"}, "/c": set(), "/d": {"stray", "provider"}}
        depends, providers = check.parse_status(STATUS)
        reached = check.closure({"tool"}, depends, providers)
        self.assertEqual(check.unlisted(owners, reached, owners.get), [("/b", ["stray"])])

    def testTakesTheConfiguredCompilerUnderTheUnversionedNameOfAListedPackage(self):
        # The plain clang build (CC=clang) failed the check: /usr/bin/clang is package clang, which is
        # clang-14 under Debian's unversioned name.
        status = "\n".join([
            "clang\tinstall ok installed\tclang-14 (>= 14~)\t\t",
            "clang-14\tinstall ok installed\tlibc\t\t",
            "clang-16\tinstall ok installed\tlibc\t\t",
            "libc\tinstall ok installed\t\t\t",
        ])
        depends, providers = check.parse_status(status)
        cache = "\n".join([
            "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/clang++",
            "CMAKE_CXX_COMPILER_AR:FILEPATH=/usr/bin/llvm-ar-14",
            "CMAKE_AR:FILEPATH=/usr/bin/llvm-ar",
            "CMAKE_MAKE_PROGRAM:FILEPATH=/usr/bin/ninja",
            "CMAKE_C_COMPILER_LAUNCHER:FILEPATH=/usr/bin/ccache",
        ])
        toolchain = check.toolchain_files(cache)
        self.assertEqual(toolchain, {"/usr/bin/clang++", "/usr/bin/llvm-ar-14", "/usr/bin/llvm-ar"})
        owners = {"/usr/bin/clang++": {"clang"}, "/usr/bin/llvm-ar": {"clang-16"}, "/usr/bin/clang-tidy": {"clang"},
                  "/usr/bin/clang-14": {"clang-14"}}
        faults = check.faults_of(set(owners), toolchain, {"clang-14"}, depends, providers, owners.get)
        self.assertEqual(faults, [("/usr/bin/clang-tidy", ["clang"]), ("/usr/bin/llvm-ar", ["clang-16"])],
                         "only the toolchain may come from an unversioned name, and only of a listed package")

    def testReadsTheListOfSetupWithoutItsComments(self):
        text = "x=1\npackages=(\n  cmake g++  # the compiler\n  libx11-dev\n)\nmissing=()\n"
        self.assertEqual(check.setup_packages(text), {"cmake", "g++", "libx11-dev"})

    def testTakesLinkedLibrariesAndFoundProgramsOnly(self):
        cache = "\n".join([
            "X11_Xft_LIB:FILEPATH=/usr/lib/x86_64-linux-gnu/libXft.so",
            "CMAKE_MAKE_PROGRAM:FILEPATH=/usr/bin/ninja",
            "HOME_TOOL:FILEPATH=" + SCRIPT,
            "NOTHING:FILEPATH=/no/such/program",
        ])
        ninja = "build a: link b\n  LINK_LIBRARIES = -ldl /usr/lib/x86_64-linux-gnu/libX11.so -lm\n"
        files = check.used_files(cache, ninja, [ROOT])
        self.assertIn("/usr/bin/ninja", files)
        self.assertNotIn(SCRIPT, files)
        self.assertNotIn("/usr/lib/x86_64-linux-gnu/libXft.so", files, "found by a find module, linked by nothing")
        if os.path.exists("/usr/lib/x86_64-linux-gnu/libX11.so"):
            self.assertIn("/usr/lib/x86_64-linux-gnu/libX11.so", files)


class TestPrograms(unittest.TestCase):
    def testTakesTheProgramOfEachCommandOfAShellString(self):
        cases = [
            ("sox -n out.wav synth 1 sine 440", {"sox"}),
            ("LC_ALL=C sort a | uniq -c && xxd -p b; cmp x y", {"sort", "uniq", "xxd", "cmp"}),
            ("command -v xdotool >/dev/null 2>&1", {"xdotool"}),
            ("cd '/tmp/x' && $(which lame) -h", {"cd", "which"}),
            ("/usr/bin/python3 -c 'print(1)'", set()),
            ("", set()),
        ]
        for command, programs in cases:
            with self.subTest(command):
                self.assertEqual(check.programs_of(command), programs)

    def testFindsTheCommandsOfEachKindOfTestFile(self):
        cases = [
            ("a.cpp", 'RunTool("sha1sum " + path); CommandOutput("curl -s " + url, &status);\n'
                      'std::system("command -v xwininfo"); Print("not a command");', ["sha1sum " , "curl -s ",
                                                                                      "command -v xwininfo"]),
            ("a.py", 'subprocess.run(["xwd", "-id", w]); shutil.which("ffprobe"); host(["editor", p])',
             ["xwd", "ffprobe"]),
        ]
        for path, text, found in cases:
            with self.subTest(path):
                self.assertEqual(check.commands(path, text), found)
        script = "out=$(mktemp)\nawk '{ print $1 }' x\ncat <<'END'\nsleep is no command here\nEND\nrm \"$out\"\n"
        found = set().union(*map(check.programs_of, check.commands("a.sh", script)))
        self.assertTrue({"mktemp", "cat", "rm"} <= found, found)
        self.assertFalse({"print", "sleep"} & found, "another language's text is no command")


@unittest.skipUnless(os.path.exists(os.path.join(BUILD, "build.ninja")), "no configured build")
class ThisBuild(unittest.TestCase):
    def testUsesOnlyWhatSetupInstalls(self):
        run = subprocess.run([SCRIPT, BUILD], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stderr), (0, ""))

    def testASetupWithoutTheOpenGLLibraryNamesIt(self):
        with open(check.SETUP, encoding="utf-8") as file:
            listed = check.setup_packages(file.read()) - {"libopengl-dev"}
        status = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Depends}\t${Pre-Depends}\t"
                                 "${Provides}\n"], capture_output=True, text=True, check=True).stdout
        depends, providers = check.parse_status(status)
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache, \
                open(os.path.join(BUILD, "build.ninja"), encoding="utf-8") as ninja:
            files = check.used_files(cache.read(), ninja.read(), [ROOT, BUILD])
        faults = check.unlisted(files, check.closure(listed, depends, providers), check.owner)
        self.assertIn(("/usr/lib/x86_64-linux-gnu/libOpenGL.so", ["libopengl-dev"]), faults)

    @unittest.skipUnless(os.path.exists("/usr/bin/curl"), "curl is not installed here")
    def testASetupWithoutCurlNamesTheProgramATestRuns(self):
        with open(check.SETUP, encoding="utf-8") as file:
            listed = check.setup_packages(file.read()) - {"curl"}
        status = subprocess.run(["dpkg-query", "-W", "-f", check.STATUS_FORMAT], capture_output=True, text=True,
                                check=True).stdout
        depends, providers = check.parse_status(status)
        files = {path for path, _ in check.test_programs(ROOT).values()}
        reached = check.closure(listed | set(providers.get(check.REQUIRED, [])), depends, providers)
        self.assertIn(("/usr/bin/curl", ["curl"]), check.unlisted(files, reached, check.owner))


if __name__ == "__main__":
    unittest.main()
