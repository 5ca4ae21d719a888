#pragma once

// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/EditorTesting.h"

#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <memory>
#include <string>

namespace Plexa::Testing {

/// An editor page over a module of its engine class in a window of the X11
/// layer: documents and shared data in a folder of the test's own, zenity a
/// script there that logs its arguments, no recent files. The page is made,
/// not placed; the owner is shown.
class EditorWindowTest : public Vantor::GLX::Testing::GuiWindowTest {
 protected:
  /// pattern names the test's folder, as mkdtemp takes it.
  EditorWindowTest(const char* pattern, const Engine::Class& engineClass)
      : mPattern(pattern), mEngineClass(engineClass) {}

  void SetUp() override {
    folder = UseDocumentFolders(mPattern);
    ASSERT_FALSE(folder.empty());
    // The application takes its folders when it starts, in the base's SetUp.
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    zenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(folder, "zenity");
    zenity->Script({});
    ForgetRecentFiles();
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    module = &Nodal::Testing::Make<TestModule>(*network, mEngineClass);
    OnFillModule();
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    owner = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    Show(*owner);
    page = new (Vantor::Heap{}) TestPage(*module);
  }
  void TearDown() override {
    if (owner.Get()) owner->Clear();
    page = nullptr;
    owner = nullptr;
    module = nullptr;
    network = nullptr;
    nodal = nullptr;
    zenity.reset();
    ForgetRecentFiles();
    GuiWindowTest::TearDown();
    DropDocumentFolders(folder);
  }

  /// Adds the module's contents, before it is attached; nothing here.
  virtual void OnFillModule() {}

  std::string folder;
  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> zenity;
  Vantor::Reference<Nodal::Library, false> nodal;
  Vantor::Reference<Nodal::Network, false> network;
  Vantor::Reference<TestModule, false> module;
  Vantor::Reference<Vantor::GLX::Testing::Holder, false> owner;
  Vantor::Reference<TestPage, false> page;

 private:
  const char* mPattern;
  const Engine::Class& mEngineClass;
};

}  // namespace Plexa::Testing
