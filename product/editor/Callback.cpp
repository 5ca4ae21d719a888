#include "product/editor/Callback.h"

#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "product/editor/Editor.h"
#include "product/editor/LocalLibraries.h"
#include "product/engine/Engine.h"
#include "product/engine/Product.h"

namespace Kerf::Editor {

namespace {

Vantor::Array<unsigned char> CreateEditor(Vantor::ArrayViewOfType<const unsigned char> argument) {
  auto* instance = static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  if (!instance || !instance->GetEngine().IsA<Engine>()) return {};
  InstallLocalLibraries();
  Editor* page = new (Vantor::Heap{}) Editor(static_cast<Engine&>(instance->GetEngine()), *instance);
  return Plexa::WriteAddress(page);
}

}  // namespace

Vantor::Array<unsigned char> Callback(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (key == kCreateEditorRequest) return CreateEditor(argument);
  return Kerf::Callback(key, argument);
}

}  // namespace Kerf::Editor
