#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Plexa {

class Editor;

/// The preset strip of an editor's header: previous, next, the drop-down
/// naming the loaded preset, the embedded-samples indicator and save. The
/// drop-down lists the presets of one folder (the factory presets at
/// first) under a bar that switches the folder. The product's editor makes
/// one while it builds its header and parents it there:
///
///   Plexa::PresetMenu::Create(editor)->SetParent(header.GetLeftGroup());
///
/// Its one implementation is private to the preset menu's source. Main
/// thread only.
class PresetMenu : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(PresetMenu, Vantor::GLX::Object, "PresetMenu")
 public:
  /// The name shown for a module that has neither a label nor a file.
  static constexpr Vantor::WStringView kNew{L"New", 3};

  /// A new preset menu over editor's module, not yet parented; the caller
  /// holds it. Neither the editor nor its module is retained.
  static Vantor::Reference<PresetMenu> Create(Editor& editor);

  /// Opens the drop-down.
  virtual void Open() = 0;
  /// Makes folder (ending in "/") the current folder.
  virtual void SetPath(Vantor::WStringView folder) = 0;
  virtual void LoadPrevious() = 0;
  virtual void LoadNext() = 0;
  /// Writes the current folder as a wide string.
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
  /// Reads a folder Encode wrote and applies it through SetPath.
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;
};

}  // namespace Plexa
