#pragma once

// The script runtime declares a FAIL of its own: its headers go before gtest's.
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/testing/ScriptTest.h"

#include "framework/core/WeakReference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantor::GLXVM::Testing {

using Lines = std::vector<std::string>;

/// The objects scripts hand to "Keep", in order; what "Track" watches.
struct Kept {
  std::vector<Reference<GLX::Object>> objects;
  Vantor::Detail::WeakReference<GLX::Core::Object> tracked;
  /// The entry count of each message a watched object took.
  std::vector<unsigned int> messages;
};
inline Kept* gKept = nullptr;

inline void Keep(GLX::Object& object) { gKept->objects.emplace_back(&object); }
inline void Track(GLX::Object& object) { gKept->tracked = &object; }
inline unsigned char Alive() { return GLX::Core::IsNull(*gKept->tracked) ? 0 : 1; }
/// The object "Keep" got at index, for scripts of another context.
inline GLX::Object& KeptAt(int index) { return *gKept->objects.at(static_cast<unsigned int>(index)); }
/// Makes object take every message, noting its entry count.
inline void Watch(GLX::Object& object) {
  object.SetDelegate(Key32("watch"), [](GLX::Object&, GLX::Msg& msg) {
    gKept->messages.push_back(msg.GetSize());
    return true;
  });
}

/// A top-level window on a platform window that shows nothing.
struct TestWindow {
  explicit TestWindow(GLX::Object& content) : window(new (Heap{}) GLX::Window(platform, Vantor::Detail::gNullObject)) {
    window->SetContent(content);
  }
  ~TestWindow() { window = nullptr; }

  System::NullWindow platform;
  Reference<GLX::Window, false> window;
};

/// Binds the GUI toolkit and the test natives into the harness's
/// environment; the harness binds the data, file and system sets itself.
inline void BindWithTestNatives(VM::Testing::ScriptHarness& harness) {
  VM::TBindings& environment = harness.GetEnvironment();
  GLXVM::Bind(environment);
  VM::Detail::Bindings& registry = environment;
  VM::Bind<&Keep>(registry, VM::kGlobal, "Keep");
  VM::Bind<&Track>(registry, VM::kGlobal, "Track");
  VM::Bind<&Alive>(registry, VM::kGlobal, "Alive");
  VM::Bind<&Watch>(registry, VM::kGlobal, "Watch");
  VM::Bind<&KeptAt>(registry, VM::kGlobal, "Kept");
}

/// Scripts built and run with the core, data and GUI bindings on a GUI
/// library over the recording renderer, with five test natives: "Keep"
/// (hands an object to the test), "Kept" (gives it back), "Track" (watches
/// one weakly), "Alive" (1 while the tracked one lives) and "Watch" (notes
/// the messages an object takes).
class GLXScriptTest : public GLX::Testing::LibraryTest {
 protected:
  void SetUp() override {
    mLibrary = &Aquire();
    gKept = &kept;
    harness = std::make_unique<VM::Testing::ScriptHarness>();
    Environment(*harness);
  }
  // The registries hold the GUI library's null objects: they end before it.
  void TearDown() override {
    EndContext();
    kept.objects.clear();
    harness = nullptr;
    gKept = nullptr;
    mLibrary = nullptr;
  }

  /// The harness's environment with the bindings and the test natives.
  static void Environment(VM::Testing::ScriptHarness& harness) { BindWithTestNatives(harness); }

  /// Builds and runs text as "main.txt", keeping the context; the lines it
  /// printed, without the file prefix.
  Lines Run(const std::string& text) {
    harness->Source(L"main.txt", CStringView(text.c_str()));
    VM::Testing::ScriptHarness::ClearLines();
    context.reset();
    context.emplace(harness->BuildAndRun(L"main.txt"));
    const VM::Testing::PublishedError error = harness->Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.message;
    EXPECT_TRUE((*context)->IsValid()) << text;
    return Printed();
  }

  /// What scripts printed since the last Run or Printed.
  static Lines Printed() {
    Lines printed = VM::Testing::MainLines();
    VM::Testing::ScriptHarness::ClearLines();
    return printed;
  }

  /// Ends the context: its tracked objects release their data.
  void EndContext() { context.reset(); }

  static void Frame() { GLX::Core::Desktop::OnClock(nullptr); }

  GLX::Object& KeptObject(unsigned int index) const { return *kept.objects.at(index); }

  Kept kept;
  std::unique_ptr<VM::Testing::ScriptHarness> harness;
  /// Empty between contexts: the null context belongs to the harness's script library.
  std::optional<Reference<VM::Context>> context;
  Reference<GLX::Library, false> mLibrary;
};

}  // namespace Vantor::GLXVM::Testing
