#pragma once

#include "framework/core/Node.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Context.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ORV::Testing {

/// The source folder of the shell's embedded files.
inline const std::string kResourceFolder = ORV_RESOURCE_DIR;

/// The style at path ("Dialog > footer > Button") below root, found by
/// plain child lookup; null when a step is missing.
inline Vantor::GLX::Style* FindStyle(const Vantor::GLX::Style& root, const std::string& path) {
  std::istringstream steps(path);
  Vantor::GLX::Style* at = const_cast<Vantor::GLX::Style*>(&root);
  for (std::string step; at && steps >> step;)
    if (step != ">") at = at->FindChild(Vantor::Key32(step.c_str()));
  return at;
}

/// What compiling every style below a sheet made.
struct CompiledLayers {
  unsigned int blocks = 0;
  unsigned int layers = 0;
  /// Layers of a kind no reader knows (the null layer).
  unsigned int unknown = 0;
};

/// Compiles every style below sheet, inside a graphics access.
inline CompiledLayers CompileEveryBlock(Vantor::GLX::Style& sheet) {
  const Vantor::GLX::Core::Context access;
  CompiledLayers counted;
  Vantor::NodeBranchIterator<Vantor::GLX::Style> walk(sheet);
  for (Vantor::GLX::Style* style = walk.Next(); style; style = walk.Next(), ++counted.blocks) {
    const Vantor::GLX::Detail::CStyle& compiled = Vantor::GLX::Detail::CompiledStyleOf(*style);
    for (const auto* list : {&compiled.GetBackgroundLayers(), &compiled.GetForegroundLayers()})
      for (const Vantor::Reference<const Vantor::GLX::Detail::Layer>& layer : *list) {
        ++counted.layers;
        counted.unknown += layer->IsA<Vantor::GLX::Detail::NullLayer>() ? 1 : 0;
      }
  }
  return counted;
}

/// A GUI library whose pool finds the embedded files by name, and plain
/// paths, with a folder of its own for the sheets a test writes. The GLX log
/// is caught from the start.
class ShellSheetTest : public Vantor::GLX::Testing::LibraryTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-shell-sheet-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    {
      const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
      Vantor::File::CreateResourceLocator()->Attach(lock, true);
      Vantor::File::CreateStandardLocator()->Attach(lock, true);
    }
    mLibrary = &Aquire();
  }
  void TearDown() override {
    mLibrary = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  /// The sheet of name as the GUI library hands it out, at scale 1.
  Vantor::Reference<Vantor::GLX::StyleSheet> Read(Vantor::WStringView name) const {
    return Vantor::GLX::Detail::RetrieveStyleSheet(*mPool, name, 1.0f,
                                                   *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance);
  }
  /// Writes text to name inside the test's folder; its path.
  Vantor::WString Write(const std::string& name, const std::string& text) const {
    const std::string path = mFolder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return Wide(path);
  }

  static Vantor::WString Wide(const std::string& utf8) {
    Vantor::WString wide;
    Vantor::DecodeUTF8(Vantor::CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
    return wide;
  }

  Vantor::GLX::Testing::LogCapture mLog;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  std::string mFolder;
};

}  // namespace ORV::Testing
