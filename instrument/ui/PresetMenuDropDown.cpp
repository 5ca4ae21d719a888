/*
 * Fills the drop-down when it opens and turns a choice in it into a loaded preset or a new current
 * folder. RebuildList reads the folder into mPresets and points mShown at that or at the
 * placeholder; rows are drawn from mShown, while OpenPreset indexes mPresets. A preset choice runs
 * from OnSelectItem or OnOpenItem to OpenPreset and the editor. A folder choice runs through
 * OnClickPath to SetPath, then closes and reopens the popup, so that the whole menu is built again
 * for the new folder.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Files.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Directory.h"
#include "instrument/app/Folders.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/EditorStyles.h"
#include "instrument/ui/PresetMenuImpl.h"

// The drop-down's menu, made afresh each time it opens: the folder bar
// (opening the folder menu), then the list of the current folder's presets.
// The folder menu lists, separated in groups: the product's factory presets
// and the sound packs; the user presets folder when it exists; the user's
// content folders that exist (the group's separator stays when none does);
// "Browse".

namespace Plexa {

namespace {

using Vantor::WString;
using Vantor::WStringView;
using Vantor::GLX::Object;

constexpr WStringView kNoPresets{L"No Presets", 10};
// The leading space is one of the 8 characters and parts the suffix from the product name before
// it.
constexpr WStringView kFactorySuffix{L" Factory", 8};
constexpr WStringView kUserPresets{L"User Presets", 12};
constexpr WStringView kBrowse{L"Browse", 6};
constexpr WStringView kSelectPresetFolder{L"Select Preset Folder", 20};

/// The last name of folder, its trailing strokes dropped.
WStringView LastName(WStringView folder) {
  // Without this, a folder ending in "/" would have an empty last name. For "Sounds/Bank/" the
  // size goes from 12 to 11 and the result is "Bank"; for "/" it reaches 0 and the result is
  // empty.
  unsigned int size = folder.GetSize();
  while (size > 0 && folder[size - 1] == L'/') --size;
  return Vantor::File::SplitFilename(WStringView(folder.GetData(), size)).Get<1>();
}

}  // namespace

bool PresetMenuImpl::BuildDropDown(Object& source, Vantor::GLX::Msg& msg) {
  // Other popups can send the same message, so the source is compared first. A message that
  // carries no menu is refused as well.
  Vantor::GLX::Menu* menu = &source == mDropDown.Get() ? Vantor::GLX::GetPopupMenu(msg) : nullptr;
  if (!menu) return false;
  // Replaced at each opening, while the folder bar and the list are kept as members and moved into
  // the new menu.
  mFolderMenu = Vantor::GLX::Menu::Create();
  menu->AddSubMenu(*mFolderBar, *mFolderMenu);
  mFolderMenu->SetStyle(Detail::GetEditorStyle(StyleID::kMenu, Vantor::Key32()));
  mList->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
  mList->SetParent(menu->GetContent());
  // The menu fills the editor below its header. With an editor 600 high and a header of 40, both
  // bounds get the height 560, so the height is fixed and the width may lie between 0 and 1024.
  const float height = mEditor->GetSize().height - mEditor->EnableHeader().GetSize().height;
  Vantor::GLX::SetBounds(*menu, Vantor::Key32(), {0, height}, {1024, height});
  RebuildList();
  // Attached before the focus goes to the list inside it. The null window's
  // content is the null object, which no menu may stay in.
  Vantor::GLX::Core::Window& window = GetWindow();
  if (window.IsA<Vantor::GLX::Window>()) {
    Object& content = static_cast<Vantor::GLX::Window&>(window).GetContent();
    if (!Vantor::GLX::Core::IsNull(content)) menu->SetParent(content);
  }
  FillFolderMenu();
  // RebuildList took this handler off to select the loaded preset quietly. It must be set again
  // after that call, or choosing a row would no longer reach OnSelectItem.
  Vantor::GLX::SetEventHandler(GetList(), Vantor::GLX::MsgID::kListSelect,
                               [this](Object& from, Vantor::GLX::Msg& request) { return OnSelectItem(from, request); });
  mList->Focus();
  return true;
}

void PresetMenuImpl::RebuildList() {
  mPresets.Clear();
  const Directory listing(mFolder.GetView(), false);
  for (const auto& file : listing.files) {
    // The key is what the row shows and the value is what gets opened: a file "Bass.xyz" with a
    // fitting extension is shown as "Bass" and kept with its full name.
    if (IsPreset(file.key.GetView())) mPresets.Insert(WString(Vantor::File::RemoveExtension(file.key.GetView())), file.key);
  }
  const WStringView loaded =
      Vantor::File::RemoveExtension(Vantor::File::SplitFilename(mModule->GetFileName().GetView()).Get<1>());
  // A module without a file has an empty name, which is not searched for, so no row is selected.
  const unsigned int current = loaded.Empty() ? Presets::kNotFound : mPresets.Search(loaded);
  // Chosen before the list is given its count, because OnCreateItem reads through mShown. An empty
  // folder yields one row, the placeholder, rather than none.
  mShown = mPresets.Empty() ? &mPlaceholder : &mPresets;
  Vantor::GLX::Vector& list = GetList();
  // The choices made here load nothing.
  list.ClearDelegate(Vantor::GLX::MsgID::kListSelect);
  list.Clear();
  list.SetNumItem(mShown->GetSize());
  if (current == Presets::kNotFound) return;
  list.Select(current);
  // Lives until the function returns, so that OnReveal runs inside its scope.
  const Vantor::GLX::AnimationScope still;
  list.OnReveal(current);
}

void PresetMenuImpl::FillFolderMenu() {
  Vantor::GLX::Menu& folders = *mFolderMenu;
  folders.Clear();
  const Engine::Class& engineClass = mModule->GetEngineClass();
  WString factory = GetProductName(engineClass);
  factory.Append(kFactorySuffix);
  AddFolderEntry(folders.AddItem(factory.GetView(), Vantor::GLX::Text::kClipNone),
                 GetFactoryPresetsFolder(engineClass));
  for (const Vantor::Reference<SoundPack>& pack : GetSoundPacks())
    AddFolderEntry(folders.AddItem(pack->GetName().GetView(), Vantor::GLX::Text::kClipNone), pack->GetVolumeName());
  const WString user = Editor::Private::GetPresetFolder(*mModule);
  if (Vantor::System::Exists(user.GetView())) {
    folders.AddSeparator();
    AddFolderEntry(folders.AddItem(kUserPresets, Vantor::GLX::Text::kClipNone), user);
  }
  const Vantor::Array<WString> content = GetUserFolders(GetGlobalSettings(), false);
  if (!content.Empty()) folders.AddSeparator();
  for (const WString& folder : content) {
    if (!Exists(folder.GetView())) continue;
    Vantor::GLX::Button& entry = *new (Vantor::Heap{}) Vantor::GLX::Button();
    // Keeps the new button alive while it is styled and added. The reference ends with this round
    // of the loop, and from then on the menu has to hold the entry.
    const Vantor::Reference<Object> held(&entry);
    entry.SetStyle(Detail::GetEditorStyle(StyleID::kMenuItem, Vantor::Key32()));
    Vantor::GLX::SetTextClip(entry, Vantor::GLX::Text::kClipRight, Vantor::Key32());
    Vantor::GLX::SetText(entry, WString(LastName(folder.GetView())), Vantor::Key32());
    AddFolderEntry(folders.AddItem(entry), folder);
  }
  folders.AddSeparator();
  // The empty path marks this entry: OnClickPath answers it with the folder dialog.
  AddFolderEntry(folders.AddItem(kBrowse, Vantor::GLX::Text::kClipNone), WString());
}

void PresetMenuImpl::AddFolderEntry(Object& entry, const WString& path) {
  // A plain pointer on purpose: the entry owns the handler, so a counted reference captured in it
  // would make the entry keep itself alive.
  Object* const target = &entry;
  // The path is captured by value, since callers pass strings that are gone by the time the entry
  // is pressed.
  Vantor::GLX::SetEventHandler(entry, Vantor::GLX::MsgID::kMouseDown, [this, target, path](Object&, Vantor::GLX::Msg&) {
    // Choosing rebuilds the drop-down, and with it the entry and this handler.
    const Vantor::Reference<Object> held(target);
    // Copied to the stack because the captured path goes away with the handler while OnClickPath
    // is still using it.
    const WString chosen(path);
    OnClickPath(chosen);
    return true;
  });
}

void PresetMenuImpl::OnClickPath(const WString& path) {
  if (!path.Empty()) {
    SetPath(path.GetView());
  } else {
    const WString chosen = Vantor::GLX::ShowFolderDialog(kSelectPresetFolder, mFolder.GetView());
    // A cancelled dialog gives an empty path and leaves the folder alone, but the drop-down is
    // still reopened below.
    if (!chosen.Empty()) SetPath(chosen.GetView());
  }
  Vantor::GLX::PopupBehaviour& popup = mDropDown->GetBehaviour();
  // Closing first makes Open send the message that builds the menu, now with the new folder's
  // presets.
  popup.Close();
  popup.Open();
  Object* open = Vantor::Data::Detail::Setter<Object>::Get(*mDropDown, Vantor::GLX::Property::kMenu);
  // The menu is fetched anew because the old one was replaced. Opening its folder menu again lets
  // the user go straight on to another folder.
  if (open && open->IsA<Vantor::GLX::Menu>()) static_cast<Vantor::GLX::Menu&>(*open).OpenSubMenu(*mFolderBar);
  GetList().Rebuild();
}

Object& PresetMenuImpl::OnCreateItem(unsigned int index) {
  // An index past the shown sequence gets the placeholder's text instead of reading beyond the
  // end.
  const WStringView name = index < mShown->GetSize() ? (*mShown)[index].key.GetView() : kNoPresets;
  Vantor::GLX::Label& item = *new (Vantor::Heap{}) Vantor::GLX::Label(name, Vantor::GLX::Text::kClipNone);
  item.SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuItem, Vantor::Key32()));
  return item;
}

bool PresetMenuImpl::OnSelectItem(Object&, Vantor::GLX::Msg& msg) {
  // A choice by key leaves the drop-down open, so the next key loads the next preset.
  if (!Vantor::GLX::InheritsFrom(msg, Vantor::GLX::MsgID::kKeyDown)) mDropDown->GetBehaviour().Close();
  // The list also reports a row losing its selection. Such a message, or one without a state,
  // loads nothing.
  if (!Vantor::Data::Detail::Setter<bool>::Get(msg, Vantor::GLX::Property::kState, false)) return true;
  return OpenPreset(Vantor::GLX::GetEventIndex(msg, Vantor::GLX::MsgID::kListSelect));
}

bool PresetMenuImpl::OnOpenItem(Object&, Vantor::GLX::Msg& msg) {
  // Closes however the row was opened, by key as well, unlike OnSelectItem.
  mDropDown->GetBehaviour().Close();
  OpenPreset(Vantor::GLX::GetEventIndex(msg, Vantor::GLX::MsgID::kListLoad));
  return true;
}

bool PresetMenuImpl::OpenPreset(unsigned int index) {
  // Tested against mPresets, not mShown: with the placeholder shown, mShown has 1 entry and
  // mPresets 0, so index 0 is refused.
  if (index >= mPresets.GetSize()) return false;
  // The folder ends in "/", so appending the file name gives the full path without a separator in
  // between.
  WString path(mFolder);
  path.Append(mPresets[index].value);
  mEditor->Open(path.GetView());
  return true;
}

}  // namespace Plexa
