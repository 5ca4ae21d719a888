#include "product/editor/Script.h"

#include "audio/network/Transaction.h"
#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Signal.h"
#include "framework/core/UTF8.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "instrument/script/VantorVM.h"
#include "product/engine/Engine.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Kerf::Editor {

namespace {

/// The script component's instance key on the engine.
constexpr Vantor::Key32 kScriptKey{"Script"};

/// An engine's script host: the program as its default, its folder the only
/// one a stored state may load programs from. A program that declares an
/// event output gets the engine one, and its slices play the notes its
/// processor sends; one that declares none gives it back. Kept in the
/// engine's store, so it goes with the engine.
class ScriptHost final : public Vantor::Object, public Plexa::Engine::VantorVM::iHost {
  VANTOR_OBJECT_CLASS(ScriptHost, Vantor::Object, "Kerf::Editor::ScriptHost")
 public:
  explicit ScriptHost(Engine& engine) : mEngine(engine) {}

  Vantor::WString GetDefaultProgram() override { return GetScriptProgram(); }
  Vantor::WString GetNamedProgram() override { return GetScriptProgram(); }
  Vantor::Array<Vantor::WString> GetAllowedFolders() override {
    Vantor::Array<Vantor::WString> folders;
    const Vantor::WString program = GetScriptProgram();
    if (!program.Empty()) folders.Append(FolderOf(program.GetView()));
    return folders;
  }
  /// Event inputs, event outputs, other inputs, other outputs: the engine's
  /// event input and buses are its own, only the event output is asked for.
  void OnSetIO(Vantor::ArrayViewOfType<const unsigned char> io) override {
    mEngine.SetEventOutput(io.GetSize() > 1 && io[1] != 0);
  }

 private:
  Engine& mEngine;
};

/// Where an engine keeps its script host.
constexpr Vantor::Key32 kHostKey{"Script Host"};

Vantor::Object* MakeHost(void* context) { return new (Vantor::Heap{}) ScriptHost(*static_cast<Engine*>(context)); }

using DecodeListener = Vantor::SignalListener<unsigned int>;

/// Where an engine keeps the listener that gives a decoded session the script.
constexpr Vantor::Key32 kListenerKey{"Script Listener"};

/// The engine's script component, enabled in a null transaction: part of the
/// engine, never an undoable edit.
void EnableScript(Engine& engine) {
  const Nodal::Transaction outside(engine.GetNetwork());
  engine.EnableComponent2(Plexa::Engine::VantorVM::kClassID, kScriptKey);
}

/// A session decoded into the engine brings the components it stored; one
/// stored without a script gets the script again.
Vantor::Object* MakeListener(void* context) {
  auto* engine = static_cast<Engine*>(context);
  return new (Vantor::Heap{}) DecodeListener(engine->GetPropertySet(), [engine](unsigned int notification) {
    if (notification == Nodal::Module::kPropertiesDecoded &&
        !engine->QueryComponent(Plexa::Engine::VantorVM::kClassID, kScriptKey))
      EnableScript(*engine);
  });
}

/// Where an engine keeps what enables its script at the next tick.
constexpr Vantor::Key32 kStarterKey{"Script Starter"};

/// Enables the engine's script at the next tick of the main timer, unless
/// a session decoded meanwhile brought it. An instance restores its state
/// right after it made its engine (the application's start): a component
/// enabled before went with that restore, its program run for nothing.
class Starter final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Starter, Vantor::Object, "Kerf::Editor::Starter")
 public:
  explicit Starter(Engine& engine)
      : mEngine(engine), mTick(Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &OnTick)) {}

 private:
  static void OnTick(void* starter) {
    auto& self = *static_cast<Starter*>(starter);
    // The timer holds the listener through this call.
    self.mTick = Vantor::Reference<Vantor::Object>();
    if (!self.mEngine.QueryComponent(Plexa::Engine::VantorVM::kClassID, kScriptKey)) EnableScript(self.mEngine);
  }

  Engine& mEngine;
  Vantor::Reference<Vantor::Object> mTick;
};

Vantor::Object* MakeStarter(void* context) { return new (Vantor::Heap{}) Starter(*static_cast<Engine*>(context)); }

}  // namespace

Vantor::WString GetScriptProgram() {
  const char* named = std::getenv(kScriptVariable);
  if (!named || !*named) return {};
  char resolved[PATH_MAX];
  if (!::realpath(named, resolved)) return {};
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(resolved, static_cast<unsigned int>(std::strlen(resolved))), path);
  return path;
}

Vantor::CString GetScriptProblem() {
  const char* named = std::getenv(kScriptVariable);
  if (!named || !*named || !GetScriptProgram().Empty()) return {};
  Vantor::CString said(Vantor::CStringView("script not found: "));
  said.Append(Vantor::CStringView(named, static_cast<unsigned int>(std::strlen(named))));
  return said;
}

Vantor::WString FolderOf(Vantor::WStringView path) {
  unsigned int end = path.GetSize();
  while (end > 0 && path[end - 1] != L'/') --end;
  return Vantor::WString(Vantor::WStringView(path.GetData(), end));
}

void AttachScript(Engine& engine) {
  if (GetScriptProgram().Empty()) return;
  using Plexa::Engine::VantorVM;
  auto& host = static_cast<ScriptHost&>(*engine.Aquire(Vantor::Address::Of<ScriptHost>(kHostKey), &MakeHost, &engine));
  Vantor::Data::Detail::Setter<VantorVM::iHost*>::Set(engine, VantorVM::kHostKey, &host);
  engine.Aquire(Vantor::Address::Of<DecodeListener>(kListenerKey), &MakeListener, &engine);
  // A plug-in's host restores its state when it likes, and need not tick
  // the main loop before its first block: the script starts at once there.
  if (Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone)
    EnableScript(engine);
  else
    engine.Aquire(Vantor::Address::Of<Starter>(kStarterKey), &MakeStarter, &engine);
}

Plexa::Engine::VantorVM* GetScript(Engine& engine) {
  Nodal::Component* found = engine.QueryComponent(Plexa::Engine::VantorVM::kClassID, kScriptKey);
  return found && found->IsA<Plexa::Engine::VantorVM>() ? static_cast<Plexa::Engine::VantorVM*>(found) : nullptr;
}

}  // namespace Kerf::Editor
