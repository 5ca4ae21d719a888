#pragma once

#include "framework/core/Reference.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/testing/ScriptHarness.h"

namespace Vantor::GLXVM::Benchmarks {

namespace Detail {
inline Reference<GLX::Object> gKeptRoot;
inline void Keep(GLX::Object& object) { gKeptRoot = &object; }
}  // namespace Detail

/// Builds and runs a script against the GUI bindings and a global
/// "Keep(GLX::Object)" through which the script hands over the root of the
/// objects it made. Make it inside a GUI library (HeadlessLibrary); the root
/// is held while this lives.
///
///   ScriptedRoot scripted("GLX::Object root = new GLX::Object; Keep(root); ...");
///   GLX::Object* root = scripted.Get(1000);
class ScriptedRoot {
 public:
  explicit ScriptedRoot(const char* script) {
    VM::TBindings& environment = mHarness.GetEnvironment();
    GLXVM::Bind(environment);
    VM::Detail::Bindings& registry = environment;
    VM::Bind<&Detail::Keep>(registry, VM::kGlobal, "Keep");
    mHarness.Source(L"main.txt", script);
    mContext = mHarness.BuildAndRun(L"main.txt");
  }
  /// The root goes before the context and the harness that made it.
  ~ScriptedRoot() { Detail::gKeptRoot = nullptr; }
  ScriptedRoot(const ScriptedRoot&) = delete;
  ScriptedRoot& operator=(const ScriptedRoot&) = delete;

  /// The root handed over, or null when the script failed or the root does
  /// not hold children objects.
  GLX::Object* Get(unsigned int children) const {
    GLX::Object* root = Detail::gKeptRoot.Get();
    if (!mContext->IsValid() || !root || root->GetCount() != children) return nullptr;
    return root;
  }

 private:
  VM::Testing::ScriptHarness mHarness;
  Reference<VM::Context> mContext;
};

}  // namespace Vantor::GLXVM::Benchmarks
