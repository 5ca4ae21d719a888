#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/testing/host/StandaloneHost.h"
#include "shell/GlobalSettings.h"
#include "shell/Window.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/WindowStateRecord.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ORV::Testing {

/// Instances on standalone hosts of their own, as the application has
/// them, whose editors the tests open and close. The GUI library starts
/// without a renderer here, and says so into a counter, never a dialog.
class EditorTest : public ShellTest {
 protected:
  using Flags = std::initializer_list<std::pair<Vantor::Key32, bool>>;

  void TearDown() override {
    mHosts.clear();
    ShellTest::TearDown();
  }

  /// A new instance on a host of its own, its editor's view measuring size
  /// and holding flags.
  TestInstance& StartHost(Vantor::GLX::Size size = {300, 200}, Flags flags = {}, bool hasEditor = true) {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    TestInstance& instance = MakeInstance(mHosts.back()->Get(), hasEditor);
    const std::vector<std::pair<Vantor::Key32, bool>> held(flags);
    instance.makeView = [size, held] {
      Vantor::Reference<Vantor::GLX::Object> view(new (Vantor::Heap{}) Vantor::GLX::Testing::SizedObject(size));
      for (const auto& [key, value] : held) Vantor::GLX::SetFlag(*view, key, value);
      return view;
    };
    mHosts.back()->Attach(instance);
    return instance;
  }

  Vantor::System::AudioPlugin& Host(unsigned int index = 0) const { return mHosts[index]->Get(); }
  void OpenEditor(unsigned int index = 0) { Host(index).OpenEditor(); }
  void CloseEditor(unsigned int index = 0) { Host(index).CloseEditor(); }

  /// The shell window of the editor opened index-th of those open.
  static Window& Editor(unsigned int index = 0) {
    Vantor::GLX::Core::Window& window = Vantor::GLX::Core::Desktop::GetWindow(index);
    EXPECT_TRUE(window.IsA<Window>());
    return static_cast<Window&>(window);
  }

  static bool GUIExists() { return Vantor::Detail::The<Vantor::GLX::Library>::IsAwake(); }

  static WindowStateRecord StoredState(TestInstance& instance) { return StoredWindowState(instance.GetSettings()); }
  static void StoreState(TestInstance& instance, const std::string& record) {
    StoreWindowState(instance.GetSettings(), record);
  }

  /// Ticks once; whether the tick refreshed the shell's pool inside a
  /// graphics access. The pool reports each refresh that follows a change.
  bool TickRefreshesInGraphicsAccess() {
    Vantor::File::ResourcePool& pool = global->GetResourcePool();
    int inAccess = -1;
    const Vantor::File::ResourcePool::Listener listener(
        pool, [&inAccess](Vantor::File::ResourcePoolNotification what, Vantor::WStringView, Vantor::WStringView) {
          if (what == Vantor::File::kChanged) inAccess = Vantor::GLX::Core::Context::st_count > 0;
        });
    pool.CountChange();
    Tick();
    EXPECT_NE(inAccess, -1) << "the tick refreshed the pool";
    return inAccess == 1;
  }

  Vantor::GLX::Testing::MessageBoxCounter mBoxes;

 private:
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

}  // namespace ORV::Testing
