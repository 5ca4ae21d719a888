/*
 * Answers requests that arrive as a key and a packed byte argument. The dispatcher at the end
 * compares the key and passes the bytes to one handler; a key it does not know goes on to
 * Kerf::Callback. Objects travel as raw addresses inside the bytes, so the handlers test for null,
 * and for size or class where they can, and answer with an empty array when they cannot serve the
 * request.
 */
#include "product/editor/Callback.h"

#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "framework/script/TBindings.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVM.h"
#include "product/editor/Editor.h"
#include "product/editor/LocalLibraries.h"
#include "product/editor/Script.h"
#include "product/editor/ScriptBundle.h"
#include "product/editor/ScriptPolyphony.h"
#include "product/engine/Engine.h"
#include "product/engine/Product.h"

#include <cstdint>
#include <cstring>

namespace Kerf::Editor {

namespace {

Vantor::Array<unsigned char> CreateEditor(Vantor::ArrayViewOfType<const unsigned char> argument) {
  auto* instance = static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  if (!instance || !instance->GetEngine().IsA<Engine>()) return {};
  InstallLocalLibraries();
  Editor* page = new (Vantor::Heap{}) Editor(static_cast<Engine&>(instance->GetEngine()), *instance);
  // Nothing here keeps a reference to the page: its address is the only hold on it, so the asker
  // has to take it over.
  return Plexa::WriteAddress(page);
}

/// A script component on the asking module's edit handle; empty for any other component.
Vantor::Array<unsigned char> CreateComponent(Vantor::ArrayViewOfType<const unsigned char> argument) {
  // The argument is 24 bytes, three 64-bit words: the address of the access, the class ID of the
  // component, and a key of which the low 32 bits are used.
  std::uint64_t words[3];
  if (argument.GetSize() != sizeof words) return {};
  std::memcpy(words, argument.GetData(), sizeof words);
  if (!words[0] || words[1] != Plexa::Engine::VantorVM::kClassID.GetValue()) return {};
  auto& access = *reinterpret_cast<Nodal::Core::Access*>(static_cast<std::uintptr_t>(words[0]));
  return Plexa::WriteAddress(
      &Plexa::Engine::Detail::CreateVantorVM(access, Vantor::Key32(static_cast<std::uint32_t>(words[2]))));
}

/// The engine's answer, after the asking instance's engine got its script:
/// an instance asks right after it holds its new engine, which a component
/// edit could not take while nothing held it.
Vantor::Array<unsigned char> CountParameters(Vantor::ArrayViewOfType<const unsigned char> argument) {
  auto* instance = static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  // Without a slice engine the script step is skipped, but the request is still passed on.
  if (instance && instance->GetEngine().IsA<Engine>()) AttachScript(static_cast<Engine&>(instance->GetEngine()));
  return Kerf::Callback(Plexa::kParameterCountRequest, argument);
}

/// Adds the product's names to a script binding set (ScriptBundle.h).
Vantor::Array<unsigned char> Bind(Vantor::ArrayViewOfType<const unsigned char> argument) {
  // Four bytes of domain, then eight of address. The address starts at offset 4, where a 64-bit
  // read may be misaligned, so both values are copied out with memcpy.
  if (argument.GetSize() != 12) return {};
  std::uint64_t address = 0;
  std::memcpy(&address, argument.GetData() + 4, sizeof address);
  if (!address) return {};
  auto& environment = *reinterpret_cast<Vantor::VM::TBindings*>(static_cast<std::uintptr_t>(address));
  BindScriptNames(environment);
  std::uint32_t domain = 0;
  std::memcpy(&domain, argument.GetData(), sizeof domain);
  // A domain with the processor bit set gets the script names without the polyphony ones. The
  // answer is empty either way, so the asker cannot tell success from a refused argument.
  if ((domain & NodalVM::kDomainProcessor) == 0) BindPolyphony(environment);
  return {};
}

}  // namespace

Vantor::Array<unsigned char> Callback(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (key == kCreateEditorRequest) return CreateEditor(argument);
  if (key == Plexa::kCreateComponentRequest) return CreateComponent(argument);
  if (key == Plexa::kParameterCountRequest) return CountParameters(argument);
  if (key == PlexaVM::kBindRequest) return Bind(argument);
  return Kerf::Callback(key, argument);
}

}  // namespace Kerf::Editor
