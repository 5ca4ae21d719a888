#include "instrument/ui/tests/EditorTesting.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/tests/RecentFilesTesting.h"
#include "shell/Product.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

// The editor inside a running shell: its recent files go to the product's
// settings file, its header takes the framework's styles.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;

class EditorShellTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(kPresetClass);
    nodal = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
    network = &Nodal::Testing::Make<Nodal::Network>(ORV::global->GetResourcePool());
    module = &Nodal::Testing::Make<TestModule>(*network, kPresetClass);
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    page = new (Vantor::Heap{}) TestPage(*module);
  }
  void TearDown() override {
    page = nullptr;
    module = nullptr;
    network = nullptr;
    nodal = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::GLX::Testing::MessageBoxCounter mBoxes;
  Reference<Vantor::GLX::Library, false> mLibrary;
  Reference<Styles, false> mStyles;
  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Reference<TestModule, false> module;
  Reference<TestPage, false> page;
};

TEST_F(EditorShellTest, OpenedPresetsReachTheSettingsFileNewestLast) {
  page->handlesOpen = true;
  for (const wchar_t* path : {L"/p/a.kf", L"/p/b.kf", L"/p/a.kf"}) ASSERT_TRUE(page->Open(path));
  static_cast<ORV::Product&>(ORV::global->GetProduct()).Save();
  EXPECT_EQ(ReadRecentWithPython(PrefsPath(), "PageEngine", mHome), "/p/b.kf\n/p/a.kf\n");
}

TEST_F(EditorShellTest, TheHeadersSeparatorsTakeTheHeaderSeparatorStyle) {
  Editor::Header& header = page->EnableHeader();
  Vantor::GLX::Object& separator = static_cast<Vantor::GLX::Object&>(*header.GetRightGroup().GetLast());
  const Vantor::GLX::Style& expected = styles->Get(StyleID::kHeaderSeparator);
  ASSERT_NE(&expected, Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance) << "the sheet has it";
  EXPECT_EQ(&separator.GetBaseStyle(), &expected);
}

}  // namespace
}  // namespace Plexa::Testing
