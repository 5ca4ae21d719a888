#pragma once

#include "framework/core/Array.h"

namespace Vantor::GLX {

/// The platform's modal choosers as the file and folder dialogs use them.
/// The system's panel (GetSystemFilePanel) is the one programs use; tests
/// hand the dialogs one of their own. Every call blocks until the user
/// closes the chooser; an empty path means cancelled. Main thread only.
class FilePanel {
 public:
  virtual ~FilePanel() = default;

  /// Where to save a file of type (empty: any), starting in folder with name
  /// filled in; the path as the user typed it.
  virtual WString ChooseSave(WStringView title, WStringView type, WStringView folder, WStringView name) = 0;
  /// One existing file of one of types (none: any file).
  virtual WString ChooseOpen(WStringView title, ArrayViewOfType<const WString> types, WStringView folder,
                             WStringView name) = 0;
  /// One folder, starting in folder; the path ends in "/".
  virtual WString ChooseFolder(WStringView title, WStringView folder) = 0;
  /// Whether the existing file at path may be replaced.
  virtual bool MayReplace(WStringView title, WStringView path) = 0;
};

/// The desktop's own choosers.
FilePanel& GetSystemFilePanel() noexcept;

}  // namespace Vantor::GLX
