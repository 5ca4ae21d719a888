#include "product/editor/Script.h"

#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/core/UTF8.h"
#include "instrument/script/VantorVM.h"
#include "product/engine/Engine.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Kerf::Editor {

namespace {

/// The script component's instance key on the engine.
constexpr Vantor::Key32 kScriptKey{"Script"};

/// The engines' script host: the program as their default, its folder the
/// only one a stored state may load programs from.
class ScriptHost final : public Plexa::Engine::VantorVM::iHost {
 public:
  Vantor::WString GetDefaultProgram() override { return GetScriptProgram(); }
  Vantor::Array<Vantor::WString> GetAllowedFolders() override {
    Vantor::Array<Vantor::WString> folders;
    const Vantor::WString program = GetScriptProgram();
    if (!program.Empty()) folders.Append(FolderOf(program.GetView()));
    return folders;
  }
};

constinit ScriptHost gHost;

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

Vantor::WString FolderOf(Vantor::WStringView path) {
  unsigned int end = path.GetSize();
  while (end > 0 && path[end - 1] != L'/') --end;
  return Vantor::WString(Vantor::WStringView(path.GetData(), end));
}

void AttachScript(Engine& engine) {
  if (GetScriptProgram().Empty()) return;
  using Plexa::Engine::VantorVM;
  Vantor::Data::Detail::Setter<VantorVM::iHost*>::Set(engine, VantorVM::kHostKey, &gHost);
  // A null transaction: the component is part of the engine as made, never an undoable edit.
  const Nodal::Transaction outside(engine.GetNetwork());
  engine.EnableComponent2(VantorVM::kClassID, kScriptKey);
}

}  // namespace Kerf::Editor
