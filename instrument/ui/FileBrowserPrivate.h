#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/FileBrowser.h"
#include "shell/FolderMonitor.h"

#include <cstdint>

namespace Plexa {

/// The browser's handlers, spread over the sources by concept: levels,
/// favourites, the places menu and drops here, the folder list's keys and
/// file operations in the list's own sources.
struct FileBrowser::Private {
  static constexpr wchar_t kStroke = L'/';

  /// The favourite equal to path, ignoring case; kNotFound when none.
  static unsigned int SearchFavourites(const FileBrowser& browser, Vantor::WStringView path);
  static void ClickUp(FileBrowser& browser);
  static void ClickFavourite(FileBrowser& browser);
  /// Steps the list's selection on, or back.
  static void ClickArrow(FileBrowser& browser, bool next);
  /// The places: volumes, factory content, sound packs, user presets, favourites.
  static void PopulateMenu(FileBrowser& browser, Vantor::GLX::Menu& menu);
  static void AddOpenLocation(FileBrowser& browser, Vantor::GLX::Menu& menu);

  /// The folder monitor's callback: the folder shown changed on disk.
  static void OnRefresh(FileBrowser& browser, const Vantor::WString& path, std::uint64_t checksum);
  static ORV::FolderMonitor* FindMonitor(FileBrowser& browser);
  static void StartMonitor(FileBrowser& browser);
  static void RemoveMonitor(FileBrowser& browser);

  /// A drag of paths whose first one is a folder.
  static bool AcceptsDrag(Vantor::GLX::Msg& msg);
  /// Opens the first dropped path; false for a payload that is no path list.
  static bool OpenDropped(FileBrowser& browser, Vantor::GLX::Msg& msg);
  /// The paths a drag message carries; null for any other payload.
  static const Vantor::Array<Vantor::WString>* DraggedPaths(Vantor::GLX::Msg& msg);

  /// Splits folder into level names, the volume it lies on as the first.
  static Vantor::Array<Vantor::WString> SplitLevels(Vantor::WStringView folder);
  /// Selects the row named like fileName (ignoring case) without auditioning it.
  static void SelectFile(FileBrowser& browser, Vantor::WStringView fileName);
};

/// The folder list's file operations that run from its messages and edits.
struct FileBrowser::Directory::Operations {
  /// Drags the selected files, row being the one under the mouse.
  static void Drag(Directory& list, unsigned int row);
  static void OnDragEnd(FileBrowser& browser);
  /// Ends a rename: a name that would leave the folder is refused.
  static void OnDone(FileBrowser& browser, const Vantor::WString& oldName, const Vantor::WString& newName);
};

}  // namespace Plexa
