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
#include "framework/gui/widgets/tests/HeadlessWindow.h"
#include "framework/system/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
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

/// Script functions that make and print geometry values: R, M, S, P and C
/// make a rect, margin, size, point and colour; PR and PC print a rect and a
/// colour field by field.
inline const char* const kGeometryPrelude =
    "GLX::Rect R(Float32 x, Float32 y, Float32 w, Float32 h) {\n"
    "  GLX::Rect r; r.point.x = x; r.point.y = y; r.size.w = w; r.size.h = h; return r; }\n"
    "GLX::Margin M(Float32 l, Float32 t, Float32 r, Float32 b) {\n"
    "  GLX::Margin m; m.near.w = l; m.near.h = t; m.far.w = r; m.far.h = b; return m; }\n"
    "GLX::Size S(Float32 w, Float32 h) { GLX::Size s; s.w = w; s.h = h; return s; }\n"
    "GLX::Point P(Float32 x, Float32 y) { GLX::Point p; p.x = x; p.y = y; return p; }\n"
    "void PR(GLX::Rect r) { Print(r.point.x); Print(r.point.y); Print(r.size.w); Print(r.size.h); }\n"
    "void PC(GLX::Colour c) { Print(c.r); Print(c.g); Print(c.b); Print(c.a); }\n"
    "GLX::Colour C(Float32 r, Float32 g, Float32 b, Float32 a) {\n"
    "  GLX::Colour c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }\n";

/// A script, run after kGeometryPrelude, and the lines it prints.
struct PrintCase {
  const char* what;
  const char* script;
  Lines printed;
};
inline void PrintTo(const PrintCase& test, std::ostream* out) { *out << test.what; }
/// Names the instances of a table of cases by their index (Case0, Case1...):
///   INSTANTIATE_TEST_SUITE_P(Scripts, Cases, ::testing::ValuesIn(kCases), CaseName());
struct CaseName {
  template <class TCase>
  std::string operator()(const ::testing::TestParamInfo<TCase>& info) const {
    return "Case" + std::to_string(info.index);
  }
};

/// A top-level window on a platform window that shows nothing.
using TestWindow = GLX::Testing::HeadlessWindow;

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

  /// Run, with the geometry helpers of kGeometryPrelude before text.
  Lines RunWithPrelude(const std::string& text) { return Run(std::string(kGeometryPrelude) + text); }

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
