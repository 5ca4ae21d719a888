#!/usr/bin/env python3
"""The layer checks must be able to fail: each test plants a fault in a copy of a unit and expects the
check to name it, and the untouched copy to pass."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def write(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as file:
        file.write(text)


def plant(root, path, line, text):
    """Inserts text as the given line (counted from 1) of a copied file."""
    with open(os.path.join(root, path), encoding="utf-8") as file:
        lines = file.readlines()
    lines.insert(line - 1, text + "\n")
    write(root, path, "".join(lines))


class CopiedTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kerf-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        shutil.copytree(os.path.join(ROOT, "cmake"), os.path.join(self.root, "cmake"))

    def copy_unit(self, folder):
        shutil.copytree(os.path.join(ROOT, folder), os.path.join(self.root, folder))


class LayerCheck(CopiedTree):
    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return run.returncode, run.stderr.splitlines()

    def setUp(self):
        super().setUp()
        self.copy_unit("framework/core")

    def assertPlantedFaultsNamed(self, cases):
        """Plants each (file, line, include, fault) and expects the check to name every fault, and the summary."""
        for path, line, include, _ in cases:
            plant(self.root, path, line, include)
        status, faults = self.check()
        self.assertEqual(status, 1)
        for *_, fault in cases:
            self.assertIn(fault, faults)
        self.assertEqual(len(faults), len(cases) + 1)

    def testNamesTheFileAndLineOfEveryForbiddenInclude(self):
        self.assertEqual(self.check(), (0, []))
        cases = [  # file, line, planted include, the fault it must be reported as
            ("framework/core/Hex.cpp", 2, '#include "framework/system/Window.h"',
             "framework/core/Hex.cpp:2: vantor_core may not include framework/system/Window.h (unit vantor_system)"),
            ("framework/core/resources/Item.cpp", 3, '#include "framework/core/file/Path.h"',
             "framework/core/resources/Item.cpp:3: vantor_resources may not include framework/core/file/Path.h "
             "(unit vantor_file)"),
            ("framework/core/file/Path.cpp", 4, '#include "framework/system/standalone/linux/ALSA.h"',
             "framework/core/file/Path.cpp:4: vantor_file may not include framework/system/standalone/linux/ALSA.h "
             "(unit vantor_standalone)"),
            ("framework/core/Hex.h", 3, '#include "../core/file/Path.h"',
             "framework/core/Hex.h:3: vantor_core may not include framework/core/file/Path.h (unit vantor_file)"),
        ]
        self.assertPlantedFaultsNamed(cases)

    def testOnlyTheTestsOfAUnitMayIncludeTestSupport(self):
        plant(self.root, "framework/core/tests/HexTests.cpp", 1, '#include "framework/testing/Hooks.h"')
        self.assertEqual(self.check(), (0, []))
        plant(self.root, "framework/core/Hex.cpp", 1, '#include "framework/testing/Hooks.h"')
        status, faults = self.check()
        self.assertEqual(status, 1)
        self.assertIn("framework/core/Hex.cpp:1: vantor_core may not include framework/testing/Hooks.h "
                      "(unit vantor_testing)", faults)

    def testAGroupWithARowOfItsOwnIsThatRowsUnitNotTheStarRows(self):
        files = {  # file, its include
            "framework/gui/tree/Node.h": "framework/core/Hex.h",
            "framework/gui/render/Path.h": "framework/gui/tree/Node.h",
            "framework/gui/group/Canvas.cpp": "framework/gui/render/Path.h",
            "framework/gui/widgets/Window.h": "framework/gui/group/Canvas.h",
            "framework/gui/group/Canvas.h": "framework/gui/library/Object.h",
            "framework/gui/library/Object.h": "framework/gui/tree/Node.h",
        }
        for path, include in files.items():
            write(self.root, path, f'#include "{include}"\n')
        self.assertEqual(self.check(), (0, []))
        cases = [  # file, line, planted include, the fault it must be reported as
            ("framework/gui/tree/Node.h", 1, '#include "framework/gui/render/Path.h"',
             "framework/gui/tree/Node.h:1: glx_tree may not include framework/gui/render/Path.h (unit glx_render)"),
            ("framework/gui/library/Object.h", 1, '#include "framework/gui/group/Canvas.h"',
             "framework/gui/library/Object.h:1: glx_library may not include framework/gui/group/Canvas.h "
             "(unit glx_group)"),
            ("framework/gui/render/Path.h", 1, '#include "framework/gui/widgets/Window.h"',
             "framework/gui/render/Path.h:1: glx_render may not include framework/gui/widgets/Window.h "
             "(unit glx_widgets)"),
        ]
        self.assertPlantedFaultsNamed(cases)

    def testFolderThatMakesTargetsOutsideTheTableIsNamed(self):
        write(self.root, "audio/CMakeLists.txt", "add_subdirectory(widgets)\n")
        self.assertEqual(self.check(), (0, []))
        write(self.root, "audio/widgets/CMakeLists.txt", "# Widgets.\nadd_library(widgets STATIC Widgets.cpp)\n")
        status, faults = self.check()
        self.assertEqual(status, 1)
        self.assertIn("audio/widgets/CMakeLists.txt:1: folder audio/widgets makes targets but is not a unit of "
                      "cmake/Layers.cmake", faults)


class LinkCheck(CopiedTree):
    """Configures a small project of two units with the build's own layer table and unit helper."""

    def configure(self, core_lists):
        write(self.root, "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(LayerProbe CXX)\n"
              "include(cmake/KerfUnit.cmake)\ninclude(cmake/Layers.cmake)\n"
              "add_subdirectory(framework/core)\nadd_subdirectory(framework/system)\n")
        write(self.root, "framework/core/Core.cpp", "int Core() { return 1; }\n")
        write(self.root, "framework/core/CMakeLists.txt", core_lists)
        write(self.root, "framework/system/System.cpp", "int System() { return 2; }\n")
        write(self.root, "framework/system/CMakeLists.txt",
              "kerf_unit(vantor_system System.cpp)\ntarget_link_libraries(vantor_system PUBLIC vantor_core)\n"
              "add_executable(system_tool System.cpp)\ntarget_link_libraries(system_tool PRIVATE vantor_system)\n")
        build = os.path.join(self.root, "build")
        shutil.rmtree(build, ignore_errors=True)
        run = subprocess.run(["cmake", "-S", self.root, "-B", build, "-G", "Ninja"], capture_output=True, text=True)
        return run.returncode, " ".join(run.stderr.split())

    def testConfigureFailsWhereALinkLineAndTheTableDisagree(self):
        status, errors = self.configure("kerf_unit(vantor_core Core.cpp)\n")
        self.assertEqual((status, errors), (0, ""))
        cases = [  # the core's CMakeLists.txt, the error configure must stop with
            ("kerf_unit(vantor_core Core.cpp)\ntarget_link_libraries(vantor_core PRIVATE vantor_system)\n",
             "framework/core/CMakeLists.txt: vantor_core links vantor_system, which cmake/Layers.cmake does not "
             "let vantor_core use"),
            ("kerf_unit(vantor_core Core.cpp)\nadd_executable(core_tool Core.cpp)\n"
             "target_link_libraries(core_tool PRIVATE vantor_core vantor_system)\n",
             "framework/core/CMakeLists.txt: core_tool links vantor_system, which cmake/Layers.cmake does not let "
             "core_tool (of unit vantor_core) use"),
            ("kerf_unit(vantor_file Core.cpp)\n",
             "kerf_unit(vantor_file): cmake/Layers.cmake puts vantor_file in framework/core/file, not in "
             "framework/core"),
            ("kerf_unit(vantor_core Core.cpp)\nkerf_unit(vantor_widgets Core.cpp)\n",
             "kerf_unit(vantor_widgets): cmake/Layers.cmake has no row for vantor_widgets"),
        ]
        for core_lists, error in cases:
            with self.subTest(error=error):
                status, errors = self.configure(core_lists)
                self.assertNotEqual(status, 0)
                self.assertIn(error, errors)


class GroupLinkCheck(CopiedTree):
    """Configures a tree unit and a group of the "*" row with the build's own table and unit helper."""

    def configure(self, tree_lists, render_lists):
        write(self.root, "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(LayerProbe CXX)\n"
              "include(cmake/KerfUnit.cmake)\ninclude(cmake/Layers.cmake)\n"
              "add_subdirectory(framework/gui/tree)\nadd_subdirectory(framework/gui/render)\n")
        for folder, lists in (("tree", tree_lists), ("render", render_lists)):
            write(self.root, f"framework/gui/{folder}/Unit.cpp", "int Unit() { return 1; }\n")
            write(self.root, f"framework/gui/{folder}/CMakeLists.txt", lists)
        build = os.path.join(self.root, "build")
        shutil.rmtree(build, ignore_errors=True)
        run = subprocess.run(["cmake", "-S", self.root, "-B", build, "-G", "Ninja"], capture_output=True, text=True)
        return run.returncode, " ".join(run.stderr.split())

    def testTheTreeRowAndTheGroupRowKeepTheirLinksApart(self):
        tree = "kerf_unit(glx_tree Unit.cpp)\nadd_executable(glx_tree_tests Unit.cpp)\n" \
               "target_link_libraries(glx_tree_tests PRIVATE glx_tree)\n"
        render = "kerf_unit(glx_render Unit.cpp)\ntarget_link_libraries(glx_render PUBLIC glx_tree)\n"
        self.assertEqual(self.configure(tree, render), (0, ""))
        status, errors = self.configure(tree + "target_link_libraries(glx_tree PRIVATE glx_render)\n", render)
        self.assertNotEqual(status, 0)
        self.assertIn("framework/gui/tree/CMakeLists.txt: glx_tree links glx_render, which cmake/Layers.cmake does "
                      "not let glx_tree use", errors)


if __name__ == "__main__":
    unittest.main()
