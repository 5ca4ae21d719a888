/*
 * Builds the header strip and keeps it in step with the module. Signals from the settings and the
 * module lead to Update, and OnUpdate compares the label, edited state and monolith flag with
 * those last shown before it touches any widget. The current folder, mFolder, changes through
 * SetPath alone, whether the constructor, Decode, a loaded factory preset or the folder menu asks
 * for it. OnMessage passes presses to OnPress and the opening of the drop-down to BuildDropDown,
 * which reads that folder.
 */
#include "instrument/ui/PresetMenu.h"

#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/system/Platform.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Label.h"
#include "instrument/ui/EditorStyles.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/PresetMenuImpl.h"
#include "instrument/ui/ViewTexts.h"
#include "shell/Library.h"

#include <optional>

namespace Plexa {

namespace {

using Vantor::WString;
using Vantor::WStringView;
using Vantor::GLX::Object;

/// The code that asks for a fresh look at the embedded samples.
constexpr unsigned int kRecheck = Nodal::Module::kPropertiesEncoding;
/// The hint of the save button, indexed by whether the platform is macOS.
constexpr Vantor::Key32 kSaveHints[2] = {Vantor::Key32("SaveWin"), Vantor::Key32("SaveOSX")};
/// The drop-down's state while the embed indicator is away: the sheet widens
/// it by the indicator's width, so that the menu, and the window a page sizes,
/// keep one width whether the indicator shows or not.
constexpr Vantor::Key32 kWithoutIndicator{"unembedded"};

/// The global settings are always a property set: the shell's, or the null one.
Vantor::Signal<unsigned int>& SettingsSignal() {
  return static_cast<Vantor::File::PropertySet&>(GetGlobalSettings());
}

void PlaceInline(Object& object, Vantor::GLX::Orientation x, Vantor::GLX::Orientation y) {
  object.SetAlignment(Vantor::GLX::kPositioningInline, x, y);
}

/// Whether every resource has a pool entry found by a locator of ours, while
/// the pool's file system is held; null when one has no entry at all.
std::optional<bool> AllFoundInPool(const Nodal::Module::ResourceMap& resources) {
  Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
  // Held until the function returns, since the tokens that Query hands out are read under it.
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  bool found = true;
  for (const auto& resource : resources) {
    const Vantor::File::ResourcePool::Token* token = pool.Query(lock, resource.value, resource.key.GetView());
    // No entry means the pool can't answer, which is not the same as false. The loop therefore
    // goes on after a resource that isn't found: if the first of three has an empty locator and
    // the second has no entry, the result is null, not false.
    if (!token) return std::nullopt;
    found = found && !token->locator.IsEmpty() && !token->name.Empty();
  }
  return found;
}

}  // namespace

Vantor::Reference<PresetMenu> PresetMenu::Create(Editor& editor) {
  return Vantor::Reference<PresetMenu>(*new (Vantor::Heap{}) PresetMenuImpl(editor));
}

// The members are initialised in the order the header declares them. mModule has to stay ahead of
// mModuleListener, which calls through it to reach the change signal.
PresetMenuImpl::PresetMenuImpl(Editor& editor)
    : mSettingsListener(SettingsSignal(), [this](unsigned int) { Update(); }),
      mModule(&editor.GetModule()),
      mModuleListener(mModule->GetChangeSignal(), [this](unsigned int code) { OnNotification(code); }),
      mEditor(&editor),
      mShown(&mPlaceholder),
      mFolderBar(*new (Vantor::Heap{}) Vantor::GLX::Button()),
      mFolderMenu(Vantor::GLX::Menu::Create()),
      mList(*new (Vantor::Heap{}) Vantor::GLX::ScrollerType<Vantor::GLX::Vector>()),
      mPrevious(*new (Vantor::Heap{}) Vantor::GLX::Button()),
      mNext(*new (Vantor::Heap{}) Vantor::GLX::Button()),
      mDropDown(*new (Vantor::Heap{}) Vantor::GLX::Popup()),
      mEmbed(*new (Vantor::Heap{}) Object()),
      mSave(*new (Vantor::Heap{}) Vantor::GLX::Button()) {
  // IsPreset compares file names with this set, so a file with any other extension is neither
  // listed nor stepped to.
  mExtensions.Insert(WString(mModule->OnGetFileExtension()));
  // One entry with an empty file name gives the list a row to show for a folder without presets.
  // OpenPreset looks in mPresets, not here, so choosing that row opens nothing.
  mPlaceholder.Insert(WString(L"No Presets"), WString());
  Vantor::GLX::Vector& list = mList->GetScrolled();
  // The list asks for its rows by index, and OnCreateItem answers from the sequence mShown points
  // to at that time.
  list.SetCreateCallback([this](unsigned int index) -> Object& { return OnCreateItem(index); });
  Vantor::GLX::SetEventHandler(list, Vantor::GLX::MsgID::kListSelect,
                               [this](Object& source, Vantor::GLX::Msg& msg) { return OnSelectItem(source, msg); });
  // Set once and left in place, whereas RebuildList takes the kListSelect handler off and
  // BuildDropDown sets it again.
  Vantor::GLX::SetEventHandler(list, Vantor::GLX::MsgID::kListLoad,
                               [this](Object& source, Vantor::GLX::Msg& msg) { return OnOpenItem(source, msg); });

  const Vantor::Reference<HintFile> hints = HintFile::Retrieve(kPlexaHintsTxt);
  SetHint(*this, *hints, Vantor::Key32("PresetMenu"));
  SetHint(*mPrevious, *hints, Vantor::Key32("Prev"));
  SetHint(*mNext, *hints, Vantor::Key32("Next"));
  SetHint(*mDropDown, *hints, Vantor::Key32("PresetMenu"));
  SetHint(*mEmbed, *hints, Vantor::Key32("Embed"));
  SetHint(*mSave, *hints, kSaveHints[Vantor::System::kPlatform != 0]);
  const Vantor::Key32 none;
  mPrevious->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuPrev, none));
  mNext->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuNext, none));
  mDropDown->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenu, none));
  // The indicator shows only once the module is seen to embed its samples.
  mDropDown->SetState(kWithoutIndicator, 0);
  mEmbed->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuEmbed, none));
  mSave->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuSave, none));
  mFolderBar->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuFolderBar, none));
  mList->SetStyle(Detail::GetEditorStyle(StyleID::kPresetMenuList, none));
  mList->EnableAutoFit(false, false);
  mDropDown->EnableAutoFit(false, true);
  mFolderBar->EnableAutoFit(false, true);
  Vantor::GLX::SetTextClip(*mDropDown, Vantor::GLX::Text::kClipRight, none);

  mPrevious->Select(true);
  mNext->Select(true);
  using Vantor::GLX::kOrientationFit;
  using Vantor::GLX::kOrientationNear;
  PlaceInline(*mPrevious, kOrientationNear, kOrientationFit);
  PlaceInline(*mNext, kOrientationNear, kOrientationFit);
  PlaceInline(*mDropDown, kOrientationFit, kOrientationFit);
  PlaceInline(*mSave, kOrientationNear, kOrientationFit);
  // The order of parenting is the order in the row. mEmbed is left out here, because
  // CheckEmbedding attaches and detaches it.
  for (Object* child : {static_cast<Object*>(mPrevious.Get()), static_cast<Object*>(mNext.Get()),
                        static_cast<Object*>(mDropDown.Get()), static_cast<Object*>(mSave.Get())})
    child->SetParent(*this);
  Vantor::GLX::SetText(*mDropDown, WString(kNew), none);
  // Comes last because SetPath writes to the folder bar and asks for an update. If the factory
  // folder does not exist, mFolder stays empty.
  SetPath(GetFactoryPresetsFolder(mModule->GetEngineClass()).GetView());
}

PresetMenuImpl::~PresetMenuImpl() = default;

// The menu has no lasting contents to show: it is filled when its kMenuOpen message reaches
// OnMessage.
void PresetMenuImpl::Open() { mDropDown->GetBehaviour().Open(); }

// Changes the folder and the bar's text but not the list. A drop-down that is already open keeps
// its old rows until it is built again, which is why OnClickPath closes and reopens it.
void PresetMenuImpl::SetPath(WStringView folder) {
  if (!Exists(folder)) return;
  mFolder = WString(folder);
  const Vantor::Array<Vantor::ArrayViewOfType<const wchar_t>> parts = Vantor::Explode(folder, L'/');
  const WStringView last = parts.Empty() ? WStringView() : parts[parts.GetSize() - 1];
  Vantor::GLX::SetText(*mFolderBar, GetDisplayPath(last, false), Vantor::Key32());
  Update();
}

void PresetMenuImpl::Encode(Vantor::Data::Encoder& encoder) const { Vantor::Data::Encode(encoder, mFolder.GetView()); }

// Reads into a local string first, so that data which fails halfway leaves the current folder as
// it was.
void PresetMenuImpl::Decode(Vantor::Data::Decoder& decoder) {
  WString folder;
  Vantor::Data::Detail::DecodeText(decoder, folder);
  // Short data names no folder; one that has gone since is ignored by SetPath.
  if (decoder.IsFailed()) return;
  SetPath(folder.GetView());
}

void PresetMenuImpl::OnNotification(unsigned int code) {
  // The check itself is left to OnUpdate. The flag makes it run even when label, edited state and
  // monolith flag are all unchanged.
  if (code == kRecheck) mRefresh = 1;
  Update();
}

void PresetMenuImpl::OnUpdate() {
  Object::OnUpdate();
  const WString label = GetLabel(*mModule, kNew);
  // Reduced to 0 or 1, both for the comparison and as the index into kEditedSuffix. A counter
  // going from 0 to 3 changes the header, but from 3 to 4 it stays 1 and nothing is redone.
  const std::uint8_t edited = mModule->GetEditCounter() != 0;
  const std::uint8_t monolith = mModule->IsMonolith();
  if (label == mShownLabel && edited == mShownEdited && monolith == mShownMonolith) {
    if (mRefresh) CheckEmbedding();
    return;
  }
  // Stored before SetPath below, which calls Update again: that further update then finds the
  // values already shown and does not start over.
  mShownLabel = label;
  mShownEdited = edited;
  mShownMonolith = monolith;
  const WStringView folder = Vantor::File::SplitFilename(mModule->GetFileName().GetView()).Get<0>();
  // Loading a factory preset brings the menu to its folder. A preset from elsewhere, or a module
  // without a file, leaves the folder the user chose.
  if (!folder.Empty() && IsFactoryFolder(folder)) SetPath(folder);
  WString text(label);
  text.Append(kEditedSuffix[edited]);
  Vantor::GLX::SetText(*mDropDown, std::move(text), Vantor::Key32());
  // Save is highlighted exactly while there are edits, in step with the suffix on the name.
  mSave->Select(edited != 0);
  CheckEmbedding();
}

// Decides from the pool where it can and from the monolith flag otherwise. Without a library,
// without resources, or with a resource the pool has no entry for, the flag alone counts. With an
// answer from the pool either one is enough: found and not monolith shows the indicator, not found
// and not monolith hides it.
void PresetMenuImpl::CheckEmbedding() {
  // Cleared on every path, so one request leads to one check.
  mRefresh = 0;
  const bool monolith = mModule->IsMonolith();
  bool shown = monolith;
  if (ORV::Library::Exists()) {
    Nodal::Module::ResourceMap resources;
    mModule->CollectResources(resources);
    const std::optional<bool> ours = resources.Empty() ? std::nullopt : AllFoundInPool(resources);
    if (ours) shown = *ours || monolith;
  }
  if (!shown) {
    // Detach and the state belong together: the state widens the drop-down by the room the
    // indicator gives up, and the branch below undoes both.
    mEmbed->Detach();
    mDropDown->SetState(kWithoutIndicator, 0);
    return;
  }
  mDropDown->ClearState(kWithoutIndicator);
  PlaceInline(*mEmbed, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
  mEmbed->SetParent(*this);
  // Back to the newest, so the indicator sits between the drop-down and save.
  mSave->SendTop();
}

// Messages of the child widgets arrive here too, so both handlers look at source to tell which
// widget is meant.
bool PresetMenuImpl::OnMessage(Object& source, Vantor::GLX::Msg& msg) {
  if (msg.GetID() == Vantor::GLX::MsgID::kMouseDown) return OnPress(source, msg);
  if (msg.GetID() == Vantor::GLX::MsgID::kMenuOpen) return BuildDropDown(source, msg);
  return PresetMenu::OnMessage(source, msg);
}

bool PresetMenuImpl::OnPress(Object& source, Vantor::GLX::Msg& msg) {
  // A right press is left unhandled, so it neither steps nor saves. A message without the property
  // counts as a left press.
  if (Vantor::Data::Detail::Setter<bool>::Get(msg, Vantor::GLX::Property::kRmb, false)) return false;
  if (&source == mPrevious.Get()) LoadPrevious();
  if (&source == mNext.Get()) LoadNext();
  // The mode follows the module's own flag and not the indicator. The indicator can also show
  // because the pool found every sample, and such a module is still saved as kPlain.
  if (&source == mSave.Get()) mEditor->SaveAs(mModule->IsMonolith() ? Editor::kEmbed : Editor::kPlain);
  return true;
}

}  // namespace Plexa
