/*
 * Drives a preferences page that edits settings held in the shell's global store and folder lists
 * held there or in local repository databases. The constructor builds the widgets and the first
 * tab, Attach places them once and asks for the repositories, and OnUpdate then brings every
 * control in line with the stored state. A press or menu choice goes through OnMessage, writes to
 * the store, and the next update shows the result. mCurrentPaths is the working copy of the
 * current tab's list: the list widget draws its rows from it, and edits change it before writing
 * it back through Private::SetPaths. Tabs are known by position, so the header's buttons and mTabs
 * must stay in the same order.
 */
#include "instrument/ui/FolderDialog.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/NullInstance.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Folders.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "services/nimbus/Client.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;
using Vantor::WStringView;
using Paths = Vantor::Array<WString>;

namespace {

/// Whether a plug-in scan runs: 4 zero bytes; a first byte not 0.
constexpr Vantor::Key32 kScanRunningRequest{14u};
// Doubles as the stored value and as a menu entry's id, so "no limit" passes through the same code
// as a real size.
constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;
constexpr Vantor::Key32 kTabStyle{"tab"};

/// The limits the "Max Size" menu offers, in its order.
constexpr std::uint32_t kLimits[] = {8u << 20, 16u << 20, 32u << 20, kNoLimit};

// The fallback for style lookups by name, which lets QueryChildByID return a reference even where
// the sheet has no such child.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

struct Embedding {
  bool on = false;
  std::uint32_t limit = Instance::kDefaultEmbedLimit;
};

/// The stored embedding, read as the instance reads it when it stores its state.
Embedding ReadEmbedding(Vantor::Data::Dynamic& settings) {
  // Starts from the member defaults, which are what the caller gets when the setting is absent or
  // too short.
  Embedding embedding;
  const ORV::Bytes* stored = ORV::FindSetting(settings, Instance::kEmbedSamplesKey);
  // The five bytes are one flag byte and a four-byte limit; a shorter value would make the copy
  // below read past its end. Extra bytes are ignored.
  if (!stored || stored->GetValue().GetSize() < 5) return embedding;
  embedding.on = (stored->GetValue()[0] & 1) != 0;
  // Copied bytewise because the limit starts at offset 1, where a 32-bit read would be unaligned.
  // On a little-endian machine the bytes 00 00 00 01 give 0x01000000, which is 16777216.
  std::memcpy(&embedding.limit, stored->GetValue().GetData() + 1, sizeof embedding.limit);
  return embedding;
}

// Writes flag and limit together, replacing the whole value. A caller that changes one of them
// must first read the stored pair, or it resets the other.
void StoreEmbedding(Vantor::Data::Dynamic& settings, const Embedding& embedding) {
  Vantor::Array<unsigned char> bytes(5);
  bytes[0] = embedding.on ? 1 : 0;
  std::memcpy(bytes.GetData() + 1, &embedding.limit, sizeof embedding.limit);
  ORV::StoreSetting(settings, Instance::kEmbedSamplesKey, std::move(bytes));
}

void PlaceAt(GLX::Object& child, GLX::Object& parent, GLX::Orientation x, GLX::Orientation y) {
  child.SetAlignment(GLX::kPositioningInline, x, y);
  child.SetParent(parent);
}

void PlaceNear(GLX::Object& child, GLX::Object& parent) {
  PlaceAt(child, parent, GLX::kOrientationNear, GLX::kOrientationFit);
}

/// The child of parent that carries tag as its id, or null.
GLX::Object* FindTagged(GLX::Object& parent, Vantor::Key32 tag) {
  // Siblings are chained newest first, so starting at the last and stepping to the previous visits
  // them from oldest to newest.
  for (GLX::Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
    if (static_cast<GLX::Object*>(child)->GetID() == tag) return static_cast<GLX::Object*>(child);
  return nullptr;
}

/// The position of child among its parent's children, in attach order.
unsigned int PositionOf(const GLX::Core::Object& child) {
  unsigned int position = 0;
  // Each step along GetNext reaches an older sibling, so the count is the number attached before
  // this one: the third child has two and gets position 2.
  for (const GLX::Core::Object* older = child.GetNext(); older; older = older->GetNext()) ++position;
  return position;
}

}  // namespace

/// The page's reading and writing of the lists, by tab.
struct FolderDialog::Private {
  static constexpr WStringView kUnlimited{L"Unlimited", 9};

  /// The local database of a repository tab, or null.
  static Quarry::Local::Database* FindLocal(const Tab& tab) {
    // The session must be awake before it is dereferenced below; while it is not, a repository tab
    // reads as an empty list and writes to it are dropped.
    if (!Quarry::Session::IsAwake()) return nullptr;
    Quarry::Database& database = Quarry::session->Retrieve(Vantor::Key32(Quarry::Local::kNamespace), tab.key);
    // Retrieve may hand back another kind of database, so the type is checked before the cast.
    return database.IsA<Quarry::Local::Database>() ? static_cast<Quarry::Local::Database*>(&database) : nullptr;
  }

  // An empty result may mean an empty list or a repository tab without a local database; callers
  // treat both alike.
  static Paths GetPaths(const Tab& tab) {
    switch (tab.type) {
      case PathType::kFavourites:
      case PathType::kPlugins:
        return GetUserFolders(ORV::global->GetSettings(), tab.type == PathType::kPlugins);
      case PathType::kRepository:
        if (Quarry::Local::Database* local = FindLocal(tab)) return local->GetPaths();
        return Paths();
    }
    return Paths();
  }

  static void SetPaths(const Tab& tab, const Paths& paths) {
    switch (tab.type) {
      case PathType::kFavourites:
      case PathType::kPlugins:
        SetUserFolders(ORV::global->GetSettings(), tab.type == PathType::kPlugins, paths.GetView());
        return;
      case PathType::kRepository:
        if (Quarry::Local::Database* local = FindLocal(tab)) local->SetPaths(paths.GetView());
        return;
    }
  }

  // Only the starting point for the chooser when adding; replacing an entry starts from that
  // entry's own path.
  static WString GetDefaultPath(const Tab& tab) {
    switch (tab.type) {
      case PathType::kFavourites:
      case PathType::kPlugins:
        return GetDefaultUserPath(tab.type == PathType::kPlugins);
      case PathType::kRepository:
        return Vantor::System::GetPath(Vantor::System::kFolderDocuments);
    }
    return WString();
  }

  /// Whole mebibytes, rounded down: "16 mb".
  static WString DisplayMB(std::uint32_t bytes) {
    // 16777216 / 1048576 gives 16, and 1572864 gives 1; anything under one mebibyte shows as 0.
    WString text = Vantor::ToWString(bytes / 1048576u);
    text.Append(WStringView(L" mb", 3));
    return text;
  }

  // The no-limit value must be caught before the division, which would otherwise show it as "4095
  // mb".
  static WString LimitText(std::uint32_t limit) { return limit == kNoLimit ? WString(kUnlimited) : DisplayMB(limit); }
};

// Members initialise in the order the class declares them, so mSettings has to stay ahead of the
// listener that is built on it. The widgets are only created here; they get their parents in
// Attach.
FolderDialog::FolderDialog(ORV::PrefsDialog& owner, Engine::Module& module)
    : Page(owner, L"File"),
      mSettings(ORV::global->GetSettings()),
      mSettingsListener(mSettings, [this](unsigned int) { Update(); }),
      mModule(module),
      mSection(new (Vantor::Heap{}) Section(*ORV::graphics, Vantor::System::kApplicationType ==
                                                                    Vantor::System::kApplicationStandalone
                                                                ? L"Startup"
                                                                : L"Default Patch")),
      mRecall(new (Vantor::Heap{}) Toggle(*ORV::graphics, WString(L"Recall Last Session"))),
      mButtonRow(new (Vantor::Heap{}) GLX::Object()),
      mStore(new (Vantor::Heap{}) Action(*ORV::graphics, WString(L"Store Current"))),
      mRestore(new (Vantor::Heap{}) Action(*ORV::graphics, WString(L"Restore Factory"))),
      mEmbedding(new (Vantor::Heap{}) Section(*ORV::graphics, L"Sample Embedding")),
      mEmbed(new (Vantor::Heap{}) Toggle(*ORV::graphics, WString(L"Embed Samples in Host Projects"))),
      mSize(new (Vantor::Heap{}) SizeRow(*ORV::graphics, L"Max Size", WStringView())),
      mFolders(new (Vantor::Heap{}) FoldersForm(*ORV::graphics)),
      mList(new (Vantor::Heap{}) List(*ORV::graphics)),
      mToolbar(new (Vantor::Heap{}) Toolbar(*ORV::graphics)),
      mAdd(new (Vantor::Heap{}) ToolButton(*ORV::graphics)),
      mRemove(new (Vantor::Heap{}) ToolButton(*ORV::graphics)) {
  // The list asks for its rows by index, and OnCreateItem answers from mCurrentPaths, so the item
  // count must follow that array's size.
  GetList().SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateItem(index); });
  const GLX::Style& tabStyle = mFolders->GetHeader().GetBaseStyle().QueryChildByID(kTabStyle, NullStyle());
  // This tab is added before any repository can be, so it has index 0, which is also the initial
  // mCurrentTab.
  if (kIsPlexa)
    AddTab(L"VST", {PathType::kPlugins, Vantor::Key32()}, tabStyle);
  else
    AddTab(L"Favourites", {PathType::kFavourites, Vantor::Key32()}, tabStyle);
}

FolderDialog::~FolderDialog() = default;

// Attaches one button and appends one entry, which keeps button n and mTabs[n] paired. PositionOf
// and FindTabButton depend on this, so a tab must not be added, removed or reordered in only one
// of the two places.
void FolderDialog::AddTab(WStringView text, const Tab& tab, const GLX::Style& tabStyle) {
  GLX::Button& button = *new (Vantor::Heap{}) GLX::Button(WString(text));
  button.SetStyle(tabStyle);
  GLX::SetTextClip(button, GLX::Text::kClipNone, Vantor::Key32());
  PlaceNear(button, mFolders->GetHeader());
  mTabs.Append(tab);
}

// Repository tabs can be found only after the session has answered with them; an earlier call for
// one leaves the current tab as it is.
void FolderDialog::ShowPaths(PathType type, Vantor::Key32 key) {
  for (unsigned int i = 0; i < mTabs.GetSize() && i <= 0xFF; ++i) {
    // Both type and key must match, so a favourites or plug-in tab is found only with the empty
    // key.
    if (!(mTabs[i] == Tab{type, key})) continue;
    ShowTab(i);
    return;
  }
}

void FolderDialog::ShowTab(unsigned int index) {
  // The current tab is kept in 8 bits.
  if (index > 0xFF) return;
  // Without the check above, index 256 would be cut to 0 and select the first tab.
  mCurrentTab = static_cast<std::uint8_t>(index);
  // Read now, not at the next update: an add or remove before it would
  // write the list of the tab before into this one.
  mCurrentPaths = mCurrentTab < mTabs.GetSize() ? Private::GetPaths(mTabs[mCurrentTab]) : Paths();
  GetList().SetNumItem(mCurrentPaths.GetSize());
  Update();
}

bool FolderDialog::IsScanning() {
  const Vantor::Array<unsigned char> zero{0, 0, 0, 0};
  const Vantor::Array<unsigned char> answer = Callback(kScanRunningRequest, zero.GetView());
  // An empty answer counts as no scan running, so the folder controls stay usable when nothing
  // replies.
  return !answer.Empty() && answer[0] != 0;
}

// The layout is built on the first attach to a window or in the first update, whichever comes
// first; Attach itself guards against the second.
void FolderDialog::OnAttachWindow() {
  Page::OnAttachWindow();
  EnableOnAttachDetachWindow(false);
  Attach();
}

void FolderDialog::Attach() {
  if (mAttached) return;
  // Set before the work starts, so a call that comes back in during the layout returns at once
  // instead of placing everything twice.
  mAttached = true;
  if (Quarry::Session::IsAwake()) {
    // Held by the answer: a lister may answer after the dialog has gone.
    const Vantor::Reference<FolderDialog> self(this);
    const GLX::Style* tabStyle = &mFolders->GetHeader().GetBaseStyle().QueryChildByID(kTabStyle, NullStyle());
    Quarry::session->GetRepositories(
        Vantor::Key32(Quarry::Local::kNamespace), Quarry::AccessLevel::kRead,
        [self, tabStyle](Vantor::ArrayViewOfType<const Quarry::Repository> repositories) {
          self->OnGetLocalRepositories(repositories, *tabStyle);
        },
        [] {});
  }
  GetList().SetSelectionMode(GLX::AbstractList::kMulti);
  GLX::SetText(*mAdd, WString(L"Add"), Vantor::Key32());
  GLX::SetText(*mRemove, WString(L"Remove"), Vantor::Key32());
  PlaceNear(*mSection, *this);
  // Only one group of controls is given a parent: the recall toggle in the application, the patch
  // buttons and embedding section in the plug-ins. The other group still exists and OnUpdate still
  // sets it, so its pointers are valid in both cases.
  if (Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone) {
    PlaceAt(*mStore, *mButtonRow, GLX::kOrientationFit, GLX::kOrientationFit);
    PlaceAt(*mRestore, *mButtonRow, GLX::kOrientationFit, GLX::kOrientationFit);
    PlaceNear(*mButtonRow, mSection->GetBody());
    PlaceNear(*mEmbed, mEmbedding->GetBody());
    PlaceNear(*mSize, mEmbedding->GetBody());
    PlaceNear(*mEmbedding, *this);
  } else {
    PlaceNear(*mRecall, mSection->GetBody());
  }
  PlaceAt(*mList, mFolders->GetBody(), GLX::kOrientationFit, GLX::kOrientationFit);
  PlaceNear(*mAdd, *mToolbar);
  PlaceNear(*mRemove, *mToolbar);
  PlaceNear(*mToolbar, mFolders->GetBody());
  PlaceAt(*mFolders, *this, GLX::kOrientationFit, GLX::kOrientationFit);
  Update();
}

// Appends tabs without changing the current one, in the order of the answer.
void FolderDialog::OnGetLocalRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories,
                                          const GLX::Style& tabStyle) {
  const Vantor::Key32 client = Nimbus::GetClient();
  for (const Quarry::Repository& repository : repositories) {
    // An entry may come without a record; it is skipped before the dereference below.
    if (!repository.Get<1>().Get()) continue;
    Vantor::Data::Dynamic& record = *repository.Get<1>();
    if (!Quarry::CheckRelevance(record, client)) continue;
    const Vantor::CString name =
        Vantor::Data::Detail::Setter<Vantor::CString>::Get(record, Quarry::kName, Vantor::CString());
    // Affects the caption only, so "My Samples" shows as "Samples"; the tab is still identified by
    // the repository's key.
    const Vantor::CString shown = Vantor::Replace(name.GetView(), Vantor::CStringView("My ", 3), Vantor::CStringView());
    WString text;
    Vantor::DecodeUTF8(shown.GetView(), text);
    AddTab(text.GetView(), {PathType::kRepository, repository.Get<0>()}, tabStyle);
  }
}

void FolderDialog::OnUpdate() {
  // An update can arrive before the window does, and the code below expects the layout to be in
  // place.
  Attach();
  const Embedding embedding = ReadEmbedding(mSettings);
  GLX::Select(*mEmbed, embedding.on);
  // Turning embedding off disables the size choice but keeps the stored limit, which applies again
  // when it is turned back on.
  GLX::Enable(mSize->value, embedding.on);
  GLX::SetText(mSize->value, Private::LimitText(embedding.limit), Vantor::Key32());
  GLX::Select(*mRecall, ORV::ReadBoolSetting(mSettings, Instance::kRecallLastSessionKey, true));
  GLX::Enable(*mStore, true);
  // Restoring only removes the stored patch, so without one there is nothing to restore.
  GLX::Enable(*mRestore, ORV::FindSetting(mSettings, Instance::kDefaultPatchKey) != nullptr);
  // Clears every tab button first, so that just the current one ends up highlighted.
  GLX::SelectAll(mFolders->GetHeader(), false);
  if (GLX::Object* button = FindTabButton(mCurrentTab)) GLX::Select(*button, true);
  // Read again because the list may have been changed elsewhere since the last update; the item
  // count is then set to match.
  mCurrentPaths = mCurrentTab < mTabs.GetSize() ? Private::GetPaths(mTabs[mCurrentTab]) : Paths();
  GetList().SetNumItem(mCurrentPaths.GetSize());
  RefreshToolbar();
}

// The inverse of PositionOf: position 0 is the oldest child, and position 2 lies two steps along
// GetPrevious. A position past the end gives null.
GLX::Object* FolderDialog::FindTabButton(unsigned int position) const {
  GLX::Core::Object* child = mFolders->GetHeader().GetLast();
  for (unsigned int i = 0; child && i < position; ++i) child = child->GetPrevious();
  return static_cast<GLX::Object*>(child);
}

void FolderDialog::RefreshToolbar() {
  GLX::AbstractList::Selection selection;
  GetList().OnGetSelection(selection);
  GLX::Object* rescan = FindTagged(*mToolbar, kScanTag);
  // The rescan button is made anew on each refresh of a plug-in tab. Without this, every update
  // would add another, and one would remain after switching to a tab of another type.
  if (rescan) rescan->Detach();
  const bool plugins = mCurrentTab < mTabs.GetSize() && mTabs[mCurrentTab].type == PathType::kPlugins;
  if (!plugins) {
    GLX::Enable(*mAdd, true);
    GLX::Enable(*mRemove, !selection.Empty());
    return;
  }
  ToolButton& button = *new (Vantor::Heap{}) ToolButton(*ORV::graphics, WString(L"Rescan"));
  button.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  button.SetParent(*mToolbar);
  button.SetID(kScanTag);
  // Falls back to an empty callable when the module offers none; the handler keeps its own copy
  // and tests it before calling.
  const Vantor::FnOfType<void()> rescanAction =
      Vantor::Data::Detail::Setter<Vantor::FnOfType<void()>>::Get(mModule, kRescanKey, Vantor::FnOfType<void()>());
  GLX::SetEventHandlerVoid(button, GLX::MsgID::kMouseDown, [rescanAction] {
    if (rescanAction) rescanAction();
  });
  // Asked once, so that all three buttons reflect the same answer.
  const bool scanning = IsScanning();
  GLX::Enable(*mAdd, !scanning);
  GLX::Enable(*mRemove, !scanning && !selection.Empty());
  GLX::Enable(button, !scanning);
}

// An index past the list yields an empty row rather than a read out of bounds. The row shows a
// display form of the path; the stored path stays in mCurrentPaths.
GLX::Object& FolderDialog::OnCreateItem(unsigned int index) {
  const WStringView path = index < mCurrentPaths.GetSize() ? mCurrentPaths[index].GetView() : WStringView();
  return *new (Vantor::Heap{}) Item(*ORV::graphics, GetDisplayPath(path, false).GetView(), GLX::Text::kClipNone);
}

bool FolderDialog::OnListMessage(GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kListSelect) {
    // A changed selection decides whether Remove is enabled, which RefreshToolbar works out during
    // the update.
    Update();
    return true;
  }
  if (msg.GetID() != GLX::MsgID::kListLoad) return false;
  // During a scan the message is consumed without opening the chooser, so the folders cannot be
  // changed that way while they are being read.
  if (IsScanning() || mCurrentTab >= mTabs.GetSize()) return true;
  const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kListLoad);
  if (index >= mCurrentPaths.GetSize()) return true;
  const WString chosen = GLX::ShowFolderDialog(L"Select Folder", mCurrentPaths[index].GetView());
  // An empty path means the chooser was cancelled, and the entry stays as it was.
  if (chosen.Empty()) return true;
  mCurrentPaths[index] = chosen;
  Private::SetPaths(mTabs[mCurrentTab], mCurrentPaths);
  Update();
  return true;
}

// The list gets its messages first. Of the rest, mouse presses go to OnMouseDown, a popup request
// from the size row fills its menu, and whatever remains unhandled goes to the base page.
bool FolderDialog::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (&source == &GetList() && OnListMessage(msg)) return true;
  if (msg.GetID() != GLX::MsgID::kMouseDown) {
    GLX::Menu* menu = GLX::GetPopupMenu(msg);
    if (&source != mSize.Get() || !menu) return Page::OnMessage(source, msg);
    for (const std::uint32_t limit : kLimits)
      menu->AddItem(Private::LimitText(limit).GetView(), GLX::Text::kClipNone).SetID(Vantor::Key32(limit));
    GLX::SetOnMenuSelect(*menu, [this](GLX::Object& item, unsigned int) {
      // Only the entries made here carry a limit: a choice that names none stores nothing.
      const std::uint32_t chosen = item.GetID().GetValue();
      if (std::find(std::begin(kLimits), std::end(kLimits), chosen) == std::end(kLimits)) return;
      // Read when the choice is made, not when the menu opens, so an on/off change made in between
      // is kept.
      Embedding embedding = ReadEmbedding(mSettings);
      embedding.limit = chosen;
      StoreEmbedding(mSettings, embedding);
      Update();
    });
    return true;
  }
  return OnMouseDown(source) || Page::OnMessage(source, msg);
}

// Returns false for a source it does not know, which lets OnMessage pass the press on to the base
// page.
bool FolderDialog::OnMouseDown(GLX::Object& source) {
  if (&source == mStore.Get()) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    mModule.Encode(encoder);
    ORV::StoreSetting(mSettings, Instance::kDefaultPatchKey, std::move(bytes));
    Update();
    return true;
  }
  if (&source == mRestore.Get()) {
    ORV::RemoveSetting(mSettings, Instance::kDefaultPatchKey);
    Update();
    return true;
  }
  if (&source == mEmbed.Get()) {
    Embedding embedding = ReadEmbedding(mSettings);
    // Flips the stored flag, not the button's look, and carries the limit over unchanged.
    embedding.on = !embedding.on;
    StoreEmbedding(mSettings, embedding);
    Update();
    return true;
  }
  if (&source == mRecall.Get()) {
    // Uses the same default as OnUpdate: with nothing stored the toggle shows on, so the first
    // press stores false.
    ORV::StoreBoolSetting(mSettings, Instance::kRecallLastSessionKey,
                          !ORV::ReadBoolSetting(mSettings, Instance::kRecallLastSessionKey, true));
    return true;
  }
  if (&source.GetParent() == &mFolders->GetHeader()) {
    // The selected positions belong to the list being left; kept, they would mark unrelated
    // folders in the next one.
    GetList().SelectNone();
    ShowTab(PositionOf(source));
    return true;
  }
  if (&source == mAdd.Get()) {
    OnClickAdd();
    return true;
  }
  if (&source == mRemove.Get()) {
    OnClickRemove();
    return true;
  }
  return false;
}

void FolderDialog::OnClickAdd() {
  if (mCurrentTab >= mTabs.GetSize()) return;
  const Tab& tab = mTabs[mCurrentTab];
  const WString chosen = GLX::ShowFolderDialog(L"Select Folder", Private::GetDefaultPath(tab).GetView());
  if (chosen.Empty()) return;
  // Another page may have changed the list while the chooser was open.
  mCurrentPaths = Private::GetPaths(tab);
  // Exactly equal only: these file systems tell letter cases apart, so a
  // folder that differs in case is another folder.
  for (unsigned int i = mCurrentPaths.GetSize(); i-- > 0;)
    if (mCurrentPaths[i] == chosen) mCurrentPaths.Remove(i);
  // With equal entries removed above, the chosen folder moves to the end: choosing A in [A, B]
  // gives [B, A].
  mCurrentPaths.Append(chosen);
  Private::SetPaths(tab, mCurrentPaths);
  // The new row must exist before it can be selected. The append guarantees at least one entry, so
  // the subtraction below cannot wrap.
  GetList().SetNumItem(mCurrentPaths.GetSize());
  GetList().Select(mCurrentPaths.GetSize() - 1);
  Update();
}

void FolderDialog::OnClickRemove() {
  if (mCurrentTab >= mTabs.GetSize()) return;
  GLX::AbstractList::Selection selection;
  GetList().OnGetSelection(selection);
  // Goes from the last selected position down, as each removal shifts the entries after it. With
  // [A, B, C, D] and positions 1 and 3, removing 3 and then 1 leaves [A, C]; upwards, position 3
  // would be out of range by its turn. This counts on the selection being in ascending order.
  for (unsigned int i = selection.GetSize(); i-- > 0;)
    if (selection[i].key < mCurrentPaths.GetSize()) mCurrentPaths.Remove(selection[i].key);
  // The selected positions now name other folders: a second press would
  // remove those.
  GetList().SelectNone();
  Private::SetPaths(mTabs[mCurrentTab], mCurrentPaths);
  Update();
}

}  // namespace Plexa
