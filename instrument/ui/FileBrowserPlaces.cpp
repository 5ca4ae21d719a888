/*
 * Fills two menus whose items act on the browser when pressed. PopulateMenu adds the places in a
 * fixed order, each through AddPlace, which ties the item's text to a path for FileBrowser::Open;
 * AddOpenLocation adds a single item that calls OnOpenInOS. The handlers hold a plain pointer to
 * the browser, so it must outlive the menu items.
 */
#include "framework/core/file/Path.h"
#include "framework/core/file/Volumes.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/FindAncestor.h"
#include "framework/system/Library.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Folders.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/SoundPack.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/MainView.h"
#include "services/nimbus/ModuleMetaData.h"

// The path popup's menu, the places the browser can jump to, made afresh
// each time it opens; and the Options menu.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;
using Vantor::WStringView;

namespace {

// Each count must equal the length of its text, since the view takes it as given; the space that
// opens " Factory" is one of its 8.
constexpr WStringView kHome{L"Home", 4};
constexpr WStringView kFactorySuffix{L" Factory", 8};
constexpr WStringView kUserPresets{L"User Presets", 12};
constexpr WStringView kUserProjects{L"User Projects", 13};
constexpr WStringView kOpenLocation{L"Open Location", 13};

// The handler owns a copy of target, because it runs after the caller's string may be gone:
// several callers pass a temporary.
void AddPlace(FileBrowser& browser, GLX::Menu& menu, WStringView text, GLX::Text::Clip clip, WStringView target) {
  FileBrowser* owner = &browser;
  GLX::SetEventHandlerVoid(menu.AddItem(text, clip), GLX::MsgID::kMouseDown,
                           [owner, path = WString(target)] { owner->Open(path, false); });
}

// Adds nothing when the browser has no MainView above it, as the module for the presets folder
// comes from there.
void AddUserFolders(FileBrowser& browser, GLX::Menu& menu) {
  MainView* view = GLX::Core::FindAncestor<MainView>(browser);
  if (!view) return;
  if (kIsPlexa) {
    menu.AddSeparator();
    AddPlace(browser, menu, kUserProjects, GLX::Text::kClipNone, GetUserProjectsFolder());
    const WString common = GetUserCommonPresetsFolder();
    if (Exists(common)) AddPlace(browser, menu, kUserPresets, GLX::Text::kClipNone, common);
    return;
  }
  const WString presets = GetUserPresetsFolder(*Nimbus::GetMetaData(view->GetModule()));
  // Tested before the separator is added, so a missing folder leaves no line with nothing under
  // it.
  if (!Exists(presets)) return;
  menu.AddSeparator();
  AddPlace(browser, menu, kUserPresets, GLX::Text::kClipNone, presets);
}

/// A favourite's last folder name.
WStringView LastName(WStringView folder) {
  // The stroke goes first, since the name after the last stroke of "/a/Loops/" would be empty;
  // without it the result is "Loops".
  return Vantor::File::SplitFilename(Vantor::File::RemoveStroke(folder)).Get<1>();
}

}  // namespace

void FileBrowser::Private::PopulateMenu(FileBrowser& browser, GLX::Menu& menu) {
  // The volumes are the mounts; the user's own files begin at home.
  AddPlace(browser, menu, kHome, GLX::Text::kClipNone, Vantor::System::GetHomeFolder());
  for (const auto& volume : Vantor::File::GetVolumes())
    AddPlace(browser, menu, volume.Get<1>().GetView(), GLX::Text::kClipRight, volume.Get<0>().GetView());
  menu.AddSeparator();
  for (const Engine::Class* record = Engine::Class::GetFirst(); record; record = record->GetNext()) {
    // A class with ID 0 gets no factory entry.
    if (record->GetID() == 0) continue;
    WString text(record->GetName());
    text.Append(kFactorySuffix);
    AddPlace(browser, menu, text, GLX::Text::kClipRight, GetFactoryPresetsFolder(*record));
  }
  for (const Vantor::Reference<SoundPack>& pack : GetSoundPacks())
    AddPlace(browser, menu, pack->GetName(), GLX::Text::kClipRight, pack->GetVolumeName());
  AddUserFolders(browser, menu);
  if (browser.mFavourites.Empty()) return;
  menu.AddSeparator();
  // A favourite whose folder is not there now is left out of this menu but stays in mFavourites,
  // so it shows again once the folder is back.
  for (const WString& favourite : browser.mFavourites)
    if (Exists(favourite)) AddPlace(browser, menu, LastName(favourite), GLX::Text::kClipRight, favourite);
}

void FileBrowser::Private::AddOpenLocation(FileBrowser& browser, GLX::Menu& menu) {
  FileBrowser* owner = &browser;
  GLX::SetEventHandlerVoid(menu.AddItem(kOpenLocation, GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                           [owner] { owner->OnOpenInOS(); });
}

}  // namespace Plexa
