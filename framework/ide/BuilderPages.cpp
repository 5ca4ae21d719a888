/*
 * Implements the two editor pages a Builder switches between, one showing the open file as text
 * and one as a property tree. Neither page keeps a path of its own: both read the panel's mPath,
 * so that must name the right file before a page updates, saves or stores anything. The text page
 * writes to the local file or asks the user for a place, while the property page stores each edit
 * as a copy with a time stamp in the IDE settings. Both then request a reload, and OnUpdate
 * derives the state of the buttons from the copy, the link and the local file.
 */
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/ShortcutCode.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/ide/BuilderPrivate.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/StylePath.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "framework/system/primitives/Clock.h"

#include <cstring>
#include <utility>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;
using HitSetter = Data::Detail::Setter<long>;
using TextPage = Builder::Private::TextEditor;
using PropertyPage = Builder::Private::PropertyEditor;

// Ids that StyleOf looks up in the panel's sheet; a sheet without one of them yields the null
// style.
constexpr Key32 kBarStyle{"Bar"};
constexpr Key32 kButtonStyle{"Button"};
constexpr Key32 kInfoItemStyle{"InfoItem"};
constexpr Key32 kTextEditorStyle{"TextEditor"};
constexpr Key32 kPropertyEditorStyle{"PropertyEditor"};
constexpr Key32 kTextEditState{"TextEdit"};
/// What the text-edit behaviour raises when Return confirms the field.
constexpr Key32 kComplete{"Complete"};
// Fixes the hashed values at build time, so a changed string or hash function stops the build
// instead of silently changing the keys.
static_assert(kComplete.GetValue() == 0xB7D8537Eu && TextPage::kSearchKey.GetValue() == 0xD0D5FEBBu &&
              TextPage::kErrorKey.GetValue() == 0x0D2011CFu);

// Each resource has up to three settings entries: its edited bytes, their time stamp and the link
// to another file. The lengths are given by hand and must match the literals.
constexpr WStringView kDataPrefix{L"IDE/Resource/Data", 17};
constexpr WStringView kTimePrefix{L"IDE/Resource/Time", 17};
constexpr WStringView kPathPrefix{L"IDE/Resource/Path", 17};

// OnMessage compares these with the shortcut code of a key message, where a command key such as
// kFind differs from the plain key.
constexpr std::int16_t kFindNext = GLX::MakeShortcutCode(System::kKeyF3);
constexpr std::int16_t kFind = GLX::CommandCode(System::kKeyF);
constexpr std::int16_t kEscape = GLX::MakeShortcutCode(System::kKeyEscape);
static_assert(kFindNext == 0x3 && kFind == 0x4031 && kEscape == 0xF);

// Not owned: whoever sets a panel keeps it alive until another one or null replaces it.
GLX::FilePanel* gFilePanel = nullptr;

GLX::Style& StyleOf(const GLX::StyleSheet& sheet, Key32 id) {
  return const_cast<GLX::StyleSheet&>(sheet).QueryChildByID(id, *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

// Joins prefix and name with no separator before hashing: "/a.xml" under the data prefix hashes
// "IDE/Resource/Data/a.xml". Reader and writer must pass the same spelling of the path, or they
// get different entries.
Key32 KeyOf(WStringView prefix, WStringView name) {
  WString text(prefix);
  text.Append(name);
  return Key32(text.GetView());
}

// Null while no IDE global runs, so callers check it each time and do without the settings.
Data::Dynamic* Settings() noexcept {
  GlobalImpl* global = GlobalImpl::GetRunning();
  return global ? &global->GetSettings() : nullptr;
}

void RequestReload() {
  if (GlobalImpl* global = GlobalImpl::GetRunning()) global->RequestReload();
}

void PlaceInline(GLX::Object& object, GLX::Object& parent) {
  object.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  object.SetParent(parent);
}

void MakeButton(GLX::Button& button, const GLX::StyleSheet& sheet, const wchar_t* caption) {
  button.SetStyle(StyleOf(sheet, kButtonStyle));
  GLX::SetText(button, WString(caption), Key32());
}

/// The first child of parent with id, or null.
GLX::Object* ChildWithID(GLX::Object& parent, Key32 id) {
  // The walk goes from the last child backwards and checks the type before the cast, as children
  // may be plain core objects that have no such id.
  for (GLX::Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<GLX::Object>() && static_cast<GLX::Object*>(child)->GetID() == id)
      return static_cast<GLX::Object*>(child);
  return nullptr;
}

// An object counts as inside itself. The parent chain ends in a null object rather than a null
// pointer, hence the IsNull test.
bool Inside(const GLX::Core::Object& object, const GLX::Core::Object& ancestor) {
  for (const GLX::Core::Object* at = &object; !GLX::Core::IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

// Only a leading slash counts: "/tmp/a.xml" is absolute, while "a.xml" and the empty path are not.
bool IsAbsolute(WStringView path) { return !path.Empty() && path[0] == L'/'; }

}  // namespace

GLX::FilePanel& Builder::Private::GetFilePanel() { return gFilePanel ? *gFilePanel : GLX::GetSystemFilePanel(); }

// Null brings back the system's panel.
void Builder::Private::SetFilePanel(GLX::FilePanel* panel) { gFilePanel = panel; }

// The text page.

Builder::Private::TextEditor::TextEditor(Builder& panel, const GLX::StyleSheet& sheet)
    : mPanel(panel),
      mSave(WString(L"Save")),
      mEdit(WString(L"Edit")),
      mViewPort(new (Heap{}) GLX::ViewPort(false, false, true)),
      mEditor(new (Heap{}) IDE::TextEditor()) {
  MakeButton(mSave, sheet, L"Save");
  MakeButton(mEdit, sheet, L"Edit");
  mViewPort->SetContent(*mEditor);
  mViewPort->SetStyle(StyleOf(sheet, kTextEditorStyle));
  SetAxis(true, false, false, false);
  mViewPort->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mViewPort->SetParent(*this);
  Update();
}

Builder::Private::TextEditor::~TextEditor() = default;

void Builder::Private::TextEditor::PopulateClientArea(GLX::Object& area) {
  PlaceInline(mSave, area);
  PlaceInline(mEdit, area);
}

// The path argument is unused because OnUpdate takes mPath from the panel; the update refreshes
// the buttons and the editable state for the new file.
void Builder::Private::TextEditor::SetContent(const WString&, Array<unsigned char>&& bytes) {
  mEditor->SetContent(std::move(bytes));
  Update();
}

Array<unsigned char> Builder::Private::TextEditor::GetContent() { return Array<unsigned char>(mEditor->GetContent()); }

void Builder::Private::TextEditor::SetError(const ErrorRecord* error) {
  GLX::Object* row = ChildWithID(*this, kErrorKey);
  if (!error) {
    if (!row) return;
    // The id goes before the exit starts, so a following SetError no longer finds the leaving row
    // and builds a new one.
    row->SetID(Key32());
    GLX::Exit(*row, true);
    mEditor->ClearError();
    return;
  }
  // Element 1 of the record places the mark in the text; elements 2 and 3 are UTF-8 and fill the
  // two labels of the row below.
  mEditor->SetError(error->GetValue().Get<1>());
  if (!row) {
    // This reference ends with the block, while row is used after it: the item lives on because
    // PlaceInline has made it a child of the page.
    const Reference<Detail::InfoItem> item =
        Detail::CreateInfoItem(WString(L"Error"), WStringView(), GLX::Text::kClipRight);
    PlaceInline(*item, *this);
    item->SetID(kErrorKey);
    item->SetStyle(StyleOf(*mPanel.mSheet, kInfoItemStyle));
    row = item.Get();
  }
  GLX::Enter(*row, 2);
  auto& info = static_cast<Detail::InfoItem&>(*row);
  WString text;
  DecodeUTF8(error->GetValue().Get<2>().GetView(), text);
  GLX::SetText(info.GetKey(), text, Key32());
  text.Clear();
  DecodeUTF8(error->GetValue().Get<3>().GetView(), text);
  GLX::SetText(info.GetValue(), text, Key32());
  info.GetKey().Accommodate();
  info.GetValue().Accommodate();
}

void Builder::Private::TextEditor::Activate() { mEditor->Focus(); }

void Builder::Private::TextEditor::OnUpdate() {
  const WStringView path = mPanel.mPath.GetView();
  const bool exists = System::Exists(GetResourceLocalPath(path).GetView());
  const bool edited = HasEditedResource(path);
  GLX::Enable(mSave, true);
  GLX::Enable(mEdit, exists);
  // An edited copy comes from the property page, whereas SaveShortcut writes the local file.
  // Typing is therefore off while a copy exists, even though the Edit button stays on for an
  // existing file.
  mEditor->Enable(exists && !edited);
  GLX::Object::OnUpdate();
}

GLX::Object* Builder::Private::TextEditor::GetSearchField() const {
  return ChildWithID(const_cast<TextEditor&>(*this), kSearchKey);
}

void Builder::Private::TextEditor::CloseSearch() {
  if (GLX::Object* field = GetSearchField()) {
    // Clearing the id first makes a second call harmless. Escape closes the field and then moves
    // the focus, and the loss of focus closes it again; that second call finds no field and does
    // not run Exit twice.
    field->SetID(Key32(0u));
    GLX::Exit(*field, false);
  }
}

void Builder::Private::TextEditor::OpenSearch() {
  // Closing an earlier field first keeps at most one object with the search id on the page.
  CloseSearch();
  mEditor->Focus();
  const Reference<Detail::InfoItem> field =
      Detail::CreateInfoItem(WString(L"Search"), WStringView(), GLX::Text::kClipRight);
  PlaceInline(*field, *this);
  field->SetStyle(StyleOf(*mPanel.mSheet, kInfoItemStyle));
  field->SetID(kSearchKey);
  GLX::Enter(*field, 2);
  GLX::Label& value = field->GetValue();
  value.SetState(kTextEditState, 0);
  GLX::CreateTextEditBehaviour(value);
  // The delegate holds a bare pointer to the page, so the field must not outlive it.
  value.SetDelegate(kZeroKey, [this](GLX::Object& source, GLX::Msg& msg) { return OnSearchMsg(source, msg, *this); });
  value.Focus();
  // kSearchKey names both the field's id and this property with the last hit. Dropping the
  // property makes the next search start at the first character.
  OnRemoveObject(HitSetter::AddressOf(kSearchKey));
  mEditor->Reveal(0, 0);
}

void Builder::Private::TextEditor::SaveShortcut() {
  const WStringView path = mPanel.mPath.GetView();
  const WString local = GetResourceLocalPath(path);
  Data::Dynamic* settings = Settings();
  // A link decides the save target even when its path is relative. Unlinked "a.xml" leads to the
  // file chooser, while "/tmp/a.xml" or a linked resource is written directly.
  const bool linked = settings && BytesSetter::Find(*settings, BytesSetter::AddressOf(KeyOf(kPathPrefix, path)));
  // A bare resource name is no place on disk: it is saved where the user says.
  if (!linked && !IsAbsolute(local.GetView())) {
    SaveResource(path, mEditor->GetContent().GetView(), GetFilePanel());
    return;
  }
  // Only a linked resource can get here with an empty path, since an unlinked one is not absolute
  // and has left above.
  if (local.Empty()) return;
  File::Save(local.GetView(), mEditor->GetContent().GetView());
  RequestReload();
}

bool Builder::Private::TextEditor::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (&source == &mSave && GLX::IsClick(msg)) {
    SaveResource(mPanel.mPath.GetView(), mEditor->GetContent().GetView(), GetFilePanel());
    Update();
    return true;
  }
  if (&source == &mEdit && GLX::IsClick(msg)) {
    System::Launch(GetResourceLocalPath(mPanel.mPath.GetView()).GetView());
    return true;
  }
  if (msg.GetID() == IDE::TextEditor::kSave) {
    SaveShortcut();
    return true;
  }
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown)) {
    switch (GLX::ShortcutCode(msg)) {
      case kFindNext:
        // Only OpenSearch gives a child this id, and always to an InfoItem, which is what makes
        // the cast below valid.
        if (GLX::Object* field = GetSearchField()) {
          DoSearch(*this, GLX::GetText(static_cast<Detail::InfoItem&>(*field).GetValue(), Key32()).GetView());
        } else {
          mEditor->Focus();
        }
        return true;
      case kFind:
        OpenSearch();
        return true;
      case kEscape:
        CloseSearch();
        mEditor->Focus();
        return true;
      default:
        return false;
    }
  }
  return false;
}

// Decodes the whole content on each call, so hits are positions in characters rather than bytes
// and follow any edit made since the last search.
void Builder::Private::TextEditor::DoSearch(TextEditor& page, WStringView pattern) {
  const Array<unsigned char>& content = page.mEditor->GetContent();
  WString text;
  DecodeUTF8(CStringView(reinterpret_cast<const char*>(content.GetData()), content.GetSize()), text);
  const auto find = [&](unsigned long from) -> long {
    const unsigned long length = text.GetSize();
    const unsigned long size = pattern.GetSize();
    // The pattern no longer fits behind from. This also covers a last hit that lies past the end
    // because the text has become shorter.
    if (length < from + size) return -1;
    for (unsigned long i = from; i + size <= length; ++i) {
      unsigned long j = 0;
      while (j < size && text[static_cast<unsigned int>(i + j)] == pattern[static_cast<unsigned int>(j)]) ++j;
      if (j == size) return static_cast<long>(i);
    }
    return -1;
  };
  // No stored hit gives -1, so the search starts at 0. With "abcabc" and the pattern "abc" the
  // hits are 0, then 3; the next search from 4 fails as 4 + 3 exceeds 6, and wraps to 0. Starting
  // one past the last hit, not past its end, also finds overlapping matches: "aa" in "aaa" gives
  // 0, then 1.
  const long last = HitSetter::Get(page, kSearchKey, -1);
  long hit = find(static_cast<unsigned long>(last + 1));
  if (hit < 0) {
    page.OnRemoveObject(HitSetter::AddressOf(kSearchKey));
    hit = find(0);
  }
  // Nothing matches anywhere: the view stays as it is, and the next pattern starts from the top.
  if (hit < 0) {
    page.OnRemoveObject(HitSetter::AddressOf(kSearchKey));
    return;
  }
  page.mEditor->Reveal(static_cast<unsigned int>(hit), pattern.GetSize());
  HitSetter::Set(page, kSearchKey, hit);
}

// The source is the field's value label, so its text is the pattern. Keys other than F3 and Escape
// are reported as unhandled.
bool Builder::Private::TextEditor::OnSearchMsg(GLX::Object& source, GLX::Msg& msg, TextEditor& page) {
  if (msg.GetID() == kComplete) {
    DoSearch(page, GLX::GetText(source, Key32()).GetView());
    return true;
  }
  if (const System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown)) {
    if (key == System::kKeyF3) {
      DoSearch(page, GLX::GetText(source, Key32()).GetView());
      return true;
    }
    if (key == System::kKeyEscape) {
      page.CloseSearch();
      page.mEditor->Focus();
      return true;
    }
    return false;
  }
  if (msg.GetID() == GLX::MsgID::kLoseFocus) {
    page.CloseSearch();
    page.mEditor->Focus();
    return true;
  }
  return false;
}

// The property page.

Builder::Private::PropertyEditor::PropertyEditor(Builder& panel, const GLX::StyleSheet& sheet)
    : mPanel(panel),
      mFocusListener(mIdle, [this](GLX::Core::Object& object) { OnFocus(object); }),
      mButtons{&mReset, &mOpen, &mSave, &mTrack, &mRefresh},
      mEditor(&IDE::Detail::PropertyEditor::Create(true, true)),
      mHistoryListener(*mEditor, [this] { OnNotification(); }) {
  // The listener has to be built on some signal, and mIdle serves only for that. Detaching it
  // leaves GetList() null, which is how IsTracking() says no; without this the page would count as
  // tracking from the start.
  mIdle.Remove(mFocusListener);
  // The captions follow the order of mButtons and of the enum kReset to kRefresh: index 3 is
  // mTrack, "Track". A new button has to be added in all three places.
  const wchar_t* captions[] = {L"Reset", L"Open", L"Save", L"Track", L"Refresh"};
  for (unsigned int i = 0; i < 5; ++i) MakeButton(*mButtons[i], sheet, captions[i]);
  mBar.SetStyle(StyleOf(sheet, kBarStyle));
  mEditor->SetStyle(StyleOf(sheet, kPropertyEditorStyle));
  SetAxis(true, false, false, false);
  mEditor->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mEditor->SetParent(*this);
  // Refresh and Track stay on the page's own bar; the other three buttons go into the panel's area
  // in PopulateClientArea.
  PlaceInline(mRefresh, mBar);
  mTrack.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  mTrack.SetParent(mBar);
  PlaceInline(mBar, *this);
}

Builder::Private::PropertyEditor::~PropertyEditor() {
  Array<unsigned char> state;
  Data::Encoder encoder(state);
  mEditor->Encode(encoder);
  // Writing to the panel is still possible here when the panel itself is being destroyed: Builder
  // declares mSettings before mEditors, so the pages go first.
  BytesSetter::Set(mPanel.mSettings, kTreeStateKey, std::move(state));
  StoreTracking();
}

void Builder::Private::PropertyEditor::StoreTracking() {
  Array<unsigned char> tracking;
  tracking.Append(IsTracking() ? 1 : 0);
  BytesSetter::Set(mPanel.mSettings, kTrackingKey, std::move(tracking));
}

void Builder::Private::PropertyEditor::PopulateClientArea(GLX::Object& area) {
  PlaceInline(mReset, area);
  PlaceInline(mOpen, area);
  PlaceInline(mSave, area);
  // The destructor writes this entry, so the tree gets back the view state an earlier page left;
  // without an entry it keeps its own.
  if (const Bytes* state = BytesSetter::Find(mPanel.mSettings, BytesSetter::AddressOf(kTreeStateKey))) {
    Data::Decoder decoder(state->GetValue().GetView());
    mEditor->Decode(decoder);
  }
  const Bytes* tracking = BytesSetter::Find(mPanel.mSettings, BytesSetter::AddressOf(kTrackingKey));
  // A missing or empty entry means off. This only selects the button; OnUpdate connects the
  // listener.
  mTrack.Select(tracking && !tracking->GetValue().Empty() && (tracking->GetValue()[0] & 1));
}

void Builder::Private::PropertyEditor::SetContent(const WString&, Array<unsigned char>&& bytes) {
  const Array<unsigned char> current = GetContent();
  Data::Dynamic& data = mEditor->GetData();
  // Equal bytes keep the present tree, so an edit that comes back after being stored does not
  // replace the nodes being edited. An editor without data is left out of the comparison, because
  // an empty file could match it and would then get no root.
  if (&data != Vantor::Detail::NullInstance<Data::Dynamic>::instance && current.GetSize() == bytes.GetSize()) {
    bool equal = true;
    for (unsigned int i = 0; i < bytes.GetSize() && equal; ++i) equal = bytes[i] == current[i];
    if (equal) return Update();
  }
  const Reference<Data::Dynamic> root(new (Heap{}) Data::Dynamic());
  const File::PropertySheet::StringFormat& format = File::PropertySheet::kStringFormat;
  format.OnReset(*root);
  format.OnUnpack(bytes.GetView(), *root, File::ErrorHandler());
  mEditor->SetData(IDE::Detail::PropertyEditor::kPropertySheet, *root);
  Update();
}

Array<unsigned char> Builder::Private::PropertyEditor::GetContent() {
  // The text as its author keeps it: no key map block, which the style
  // sheet reader would take for a style and a saved file would carry on.
  Array<unsigned char> bytes;
  File::PropertySheet::PackContent(mEditor->GetData(), bytes);
  return bytes;
}

void Builder::Private::PropertyEditor::Activate() { mEditor->Focus(); }

void Builder::Private::PropertyEditor::OnNotification() {
  Array<unsigned char> text = GetContent();
  Data::Dynamic* settings = Settings();
  // Without text or a settings bag nothing is stored, and no reload is requested.
  if (text.Empty() || !settings) return;
  const WStringView path = mPanel.mPath.GetView();
  const Key32 timeKey = KeyOf(kTimePrefix, path);
  // Stamps count nanoseconds, as the file locator's do; the clock gives whole
  // seconds, so two edits within one would share a stamp and the pool would
  // miss the second: each stamp is past the one before.
  constexpr std::uint64_t kPerSecond = 1000000000;
  std::uint64_t time = static_cast<std::uint64_t>(System::GetTime()) * kPerSecond;
  if (const Bytes* stored = BytesSetter::Find(*settings, BytesSetter::AddressOf(timeKey))) {
    std::uint64_t previous = 0;
    // A stored value shorter than eight bytes is ignored rather than read past its end.
    if (stored->GetValue().GetSize() >= sizeof previous) {
      std::memcpy(&previous, stored->GetValue().GetData(), sizeof previous);
      // Example: at second 100 the first edit gets 100000000000; another within that second finds
      // this value stored and gets 100000000001.
      if (time <= previous) time = previous + 1;
    }
  }
  // The pool knows the local file's time: a copy stamped in that second would look unchanged.
  std::uint64_t fileTime = 0;
  if (System::GetFileStamp(GetResourceLocalPath(path).GetView(), fileTime) && time <= fileTime) time = fileTime + 1;
  // Nor may it repeat the copy's time before a Reset, which the pool may still hold.
  if (time <= mLastStamp) time = mLastStamp + 1;
  mLastStamp = time;
  Array<unsigned char> stamp;
  stamp.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&time), sizeof time));
  // Both entries are in place before the reload is requested, so it finds the new bytes together
  // with their new time. The text is moved away here and empty from now on.
  BytesSetter::Set(*settings, KeyOf(kDataPrefix, path), std::move(text));
  BytesSetter::Set(*settings, timeKey, std::move(stamp));
  RequestReload();
  Update();
}

void Builder::Private::PropertyEditor::OnUpdate() {
  const bool tracking = IsTracking();
  if (mTrack.CheckState(GLX::kSelected)) {
    // Without a desktop the button stays selected but IsTracking() stays false, and a later update
    // tries again.
    if (!tracking && GLX::Core::Desktop::Exists()) GLX::Core::desktop->ConnectOnFocus(mFocusListener);
  } else if (tracking) {
    mFocusListener.GetList()->Remove(mFocusListener);
  }
  // Stored as it changes: the Track button reads it back each time the page
  // comes into view, as opening another sheet in the text page and coming
  // back does while tracking.
  if (IsTracking() != tracking) StoreTracking();
  const WStringView path = mPanel.mPath.GetView();
  const bool edited = HasEditedResource(path);
  Data::Dynamic* settings = Settings();
  const bool redirected =
      settings && BytesSetter::Find(*settings, BytesSetter::AddressOf(KeyOf(kPathPrefix, path))) != nullptr;
  GLX::Enable(mReset, redirected || edited);
  const bool exists = System::Exists(GetResourceLocalPath(path).GetView());
  // Gets false only for an existing file that has no edited copy.
  mSave.Activate(edited || !exists);
  GLX::Object::OnUpdate();
}

bool Builder::Private::PropertyEditor::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (!GLX::IsClick(msg)) return false;
  // A view into the panel's mPath, which ShowFileAgain clears: path must not be used after that
  // call.
  const WStringView path = mPanel.mPath.GetView();
  if (&source == &mReset) {
    DiscardEditedResource(path);
    // The tree would go on showing the discarded edit, and the next edit store it again.
    ShowFileAgain();
    Update();
    return true;
  }
  if (&source == &mOpen) {
    Data::Dynamic* settings = Settings();
    if (settings) {
      const Key32 key = KeyOf(kPathPrefix, path);
      const WString types[] = {WString(L"txt"), WString(L"xml")};
      const WString chosen =
          GLX::ShowFileDialog(*settings, key, false, WStringView(L"Open", 4), ArrayViewOfType<const WString>(types, 2),
                              File::SplitFilename(path).Get<1>(), GetFilePanel());
      // An empty result means no file was chosen, and both the edited copy and the link stay as
      // they were.
      if (!chosen.Empty()) {
        // The copy was made from the text before the new link, so it is dropped before the link is
        // set.
        DiscardEditedResource(path);
        LinkResource(path, chosen.GetView());
        // The linked file's text, which the next edit builds on.
        ShowFileAgain();
      }
    }
    Update();
    return true;
  }
  if (&source == &mSave) {
    SaveResource(path, GetContent().GetView(), GetFilePanel());
    Update();
    return true;
  }
  if (&source == &mTrack) {
    // Only flips the button; the update that follows connects or removes the focus listener and
    // stores the flag.
    mTrack.Select(!mTrack.CheckState(GLX::kSelected));
    Update();
    return true;
  }
  if (&source == &mRefresh) {
    GLX::Restart(FnOfType<void()>());
    return true;
  }
  return false;
}

void Builder::Private::PropertyEditor::ShowFileAgain() {
  // Open does nothing for the path that is already open, so mPath is cleared to force a new read.
  // The copy has to be taken before that.
  WString path(mPanel.mPath);
  mPanel.mPath.Clear();
  Builder::Private::Open(mPanel, std::move(path), false);
}

void Builder::Private::PropertyEditor::OnFocus(GLX::Core::Object& object) {
  const GLX::Core::Window& window = mPanel.GetWindow();
  // Focus moves within the IDE's own window are not followed. A panel that is in no window has the
  // null window, and the test is skipped.
  if (&window != Vantor::Detail::NullInstance<GLX::Core::Window>::instance && Inside(object, window.GetContent()))
    return;
  if (GLX::Core::IsNull(object) || !object.IsA<GLX::Object>()) return;
  const Detail::StylePath style = Detail::FindStylePath(static_cast<GLX::Object&>(object));
  // The panel's own sheet is excluded, so focusing something it styles does not open that sheet
  // here.
  if (!style.sheet || style.sheet == mPanel.mSheet.Get()) return;
  Builder::Private::Open(mPanel, style.sheet->GetFileName(), false);
  // Open may have brought up another page for the sheet, for instance the text page; the tree of
  // this one then does not show it.
  if (mPanel.mCurrent != this) return;
  // One node is expected per id on the style's path: with three ids and only two nodes found, the
  // sizes differ and the selection stays.
  const Array<Data::Dynamic*> nodes = Detail::FindStyleNodes(mEditor->GetData(), style.ids.GetView());
  // Only the style's own node: a block the tree lacks selects nothing.
  if (!nodes.Empty() && nodes.GetSize() == style.ids.GetSize()) mEditor->SetFocus(*nodes[nodes.GetSize() - 1]);
}

}  // namespace Vantor::IDE
