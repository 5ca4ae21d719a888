#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/library/Msg.h"
#include "instrument/ui/Editor.h"

namespace Plexa {

/// What the editor's source files share.
struct Editor::Private {
  /// Records path as the newest recent file of module's class; an empty path is ignored.
  static void StoreRecent(Nodal::Module& module, Vantor::WStringView path);
  /// Where module's presets go: the folder its PresetFolder function names,
  /// else the user presets folder of its metadata.
  static Vantor::WString GetPresetFolder(Engine::Module& module);
  /// EditorPopulateMenu: the File menu for the context File; other contexts are not taken.
  static bool PopulateMenu(Editor& editor, Vantor::GLX::Msg& msg);

  /// Whether module holds a preload request that is still running.
  static bool IsPreloading(Engine::Module& module);
  /// "Downloading" over editor until the frame after the preload ends.
  static void ShowDownloading(Editor& editor);
  /// The per-frame check: the overlay goes once the preload has.
  static void Downloading(Editor& editor);
};

}  // namespace Plexa
