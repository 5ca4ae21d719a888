/*
 * Shows one of the files registered by the IDE's clients at a time, in a page picked by the file's
 * type, with a bar for choosing the file and switching the view. Opening a file goes through
 * Private::Open, which reads it and has AquireEditor swap the page if the type differs. The update
 * pass compares the open path with the path kept in the settings, the file's time stamp and the
 * registered files, and opens or closes accordingly. Clearing mPath while the path stands in the
 * settings is therefore the way to ask for a reload. The constructor decodes settings and views
 * from the state, and the destructor encodes them back.
 */
#include "framework/ide/Builder.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ShortcutCode.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/ide/BuilderPrivate.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/ReadResource.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"

#include <utility>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;
using TextPage = Builder::Private::TextEditor;
using PropertyPage = Builder::Private::PropertyEditor;

constexpr Key32 kBarStyle{"Bar"};
constexpr Key32 kPopupStyle{"Popup"};
constexpr Key32 kButtonStyle{"Button"};
constexpr Key32 kBuilderStyle{"Builder"};
constexpr Key32 kMenuStyle{"Menu"};
// The section and item styles are looked up inside the menu style, and the error style inside the
// item style.
constexpr Key32 kSectionStyle{"section"};
constexpr Key32 kItemStyle{"item"};
constexpr Key32 kErrorStyle{"error"};

/// The panel's keys: the key code and the shortcut modifiers.
constexpr std::int16_t kPrevious = GLX::CommandCode(System::kKeyLeft);
constexpr std::int16_t kNext = GLX::CommandCode(System::kKeyRight);
constexpr std::int16_t kOpenMenu = GLX::MakeShortcutCode(System::kKeyO, GLX::kShortcutAlt);
constexpr std::int16_t kToggle = GLX::MakeShortcutCode(System::kKeyF2);
// With its top bit set, 0x803A is negative as a 16-bit signed value (-32710), so the codes with
// modifiers are compared unsigned here.
static_assert(static_cast<std::uint16_t>(kPrevious) == 0x401A && static_cast<std::uint16_t>(kNext) == 0x401B);
static_assert(static_cast<std::uint16_t>(kOpenMenu) == 0x803A && kToggle == 0x2);

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

// A missing style gives the shared null style, so the result can be passed to SetStyle without a
// test.
GLX::Style& StyleOf(const GLX::StyleSheet& sheet, Key32 id) {
  return const_cast<GLX::StyleSheet&>(sheet).QueryChildByID(id, NullStyle());
}

// Compares unit by unit with no case folding: paths that differ only in case count as two files.
bool Equal(WStringView a, WStringView b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (unsigned int i = 0; i < a.GetSize(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

WString ReadPath(Data::Dynamic& settings) {
  WString path;
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(Builder::kPathKey));
  // Two bytes make one unit, so 10 stored bytes give a path of 5. With nothing stored the path
  // stays empty.
  if (stored) Data::Detail::DecodeUnits(stored->GetValue().GetData(), stored->GetValue().GetSize() / 2, path);
  return path;
}

void WritePath(Data::Dynamic& settings, WStringView path) {
  BytesSetter::Set(settings, Builder::kPathKey, PackUnits(path));
}

void RemovePath(Data::Dynamic& settings) { settings.OnRemoveObject(BytesSetter::AddressOf(Builder::kPathKey)); }

// The constructor dereferences the result, so a panel may be made only while a Global runs. Later
// uses test it for null, as the Global may have gone by then.
Global* RunningGlobal() noexcept { return GlobalImpl::GetRunning(); }

using Groups = Sequence<WString, Sequence<WString, const ErrorRecord*>>;

/// The files of the clients that have a group, as the file menu lists them:
/// by group, then by path, with each file's error record.
Groups ListByGroup(const Global& global) {
  Groups groups;
  global.EnumerateClients([&](Client& client) {
    const WStringView group = client.GetGroup();
    if (group.Empty()) return;
    // Clients with the same group name share one entry. The entry is made before the files are
    // known, so a group can be empty, and whoever reads the list has to skip such groups.
    auto& paths = groups.Retrieve(WString(group));
    client.EnumerateFiles([&](const WString& path, const Vantor::Object&) {
      paths.Retrieve(path) = Builder::Private::GetError(path.GetView());
    });
  });
  return groups;
}

/// The file the menu lists first, else the first registered one.
WString FirstListed(const Global& global, const Array<WStringView>& files) {
  for (const auto& group : ListByGroup(global))
    if (!group.value.Empty()) return group.value.begin()->key;
  // Reached when no group has a file. The caller has to make sure that files is not empty.
  return WString(files[0]);
}

}  // namespace

// The panel.

Builder::Builder(Data::Dynamic& state, const GLX::StyleSheet& sheet)
    : mState(state),
      mClient(Client::Create(*RunningGlobal(), WStringView(kGroup))),
      mListener(*RunningGlobal(), [this] { Update(); }),
      mSettings(File::ibinary),
      mSheet(const_cast<GLX::StyleSheet*>(&sheet)),
      mViewButton(WString(L"TXT")) {
  mPopup = &GLX::CreatePopupBehaviour(mFileButton);
  // Stands in until a file is open, so the rest of the code can call mCurrent without testing it.
  mNullEditor = new (Heap{}) Interface();
  mCurrent = mNullEditor.Get();
  mPath.Reserve(16);
  Data::Detail::Setter<Client>::Set(*this, Key32(), *mClient);

  const Reference<Interface> pages[] = {mNullEditor, new (Heap{}) PropertyPage(*this, sheet),
                                        new (Heap{}) TextPage(*this, sheet)};
  // The key is the page's own type, the same value that the view map remembers for each path.
  for (const Reference<Interface>& page : pages) mEditors.Retrieve(page->GetType()) = page;

  Data::Detail::Setter<GLX::Style>::Set(*this, Key32(), StyleOf(sheet, kBuilderStyle));
  mBar.SetStyle(StyleOf(sheet, kBarStyle));
  mFileButton.SetStyle(StyleOf(sheet, kPopupStyle));
  mViewButton.SetStyle(StyleOf(sheet, kButtonStyle));
  GLX::SetText(mViewButton, WString(L"TXT"), Key32());

  SetAxis(true, false, false, false);
  GLX::SetFlag(*this, GLX::kResizeX, true);
  mFileButton.EnableAutoFit(false, true, true);
  GLX::SetTextClip(mFileButton, GLX::Text::kClipPath, Key32());
  mFileButton.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mFileButton.SetParent(mBar);
  mClientArea.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mClientArea.SetParent(mBar);
  mBar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  // The view button has no parent yet: Open puts it into the bar for txt and xml files and takes
  // it out for others.
  mBar.SetParent(*this);

  // The state holds the settings as bytes, and the settings hold the view map as bytes again, so
  // the settings have to be decoded first. Either may be missing, which leaves the defaults.
  if (const Bytes* stored = BytesSetter::Find(mState, BytesSetter::AddressOf(kStateKey))) {
    Data::Decoder decoder(stored->GetValue().GetView());
    mSettings.Decode(decoder);
  }
  if (const Bytes* map = BytesSetter::Find(mSettings, BytesSetter::AddressOf(kViewMapKey))) {
    Data::Decoder decoder(map->GetValue().GetView());
    Data::Decode(decoder, mViewMap);
  }
  Update();
}

Reference<GLX::Object> Builder::Create(Data::Dynamic& state, const GLX::StyleSheet& sheet) {
  // Without the IDE there are no files to show.
  if (!Global::IsEnabled()) return Reference<GLX::Object>(Vantor::Detail::NullOf<GLX::Object>());
  return new (Heap{}) Builder(state, sheet);
}

Builder::~Builder() {
  if (mViewMap.GetSize() > kViewMapTrim) {
    // A long map keeps every entry, and the panel's own files with a view each.
    ViewMap trimmed(mViewMap);
    mClient->EnumerateFiles([&](const WString& path, const Vantor::Object&) {
      const Key32 key(path.GetView());
      trimmed.Retrieve(key) = *mViewMap.SearchValue(key, &TextPage::kType);
    });
    mViewMap.Swap(trimmed);
  }
  // The pages write their own entries as they go.
  mEditors.Clear();
  mCurrent = nullptr;
  Clear();
  // Without an open file the settings hold the one asked for (the path
  // property's, before an update pass opened it) or none: that stays.
  if (!mPath.Empty()) WritePath(mSettings, mPath.GetView());
  // Packs from the inside out: the view map goes into the settings, then the settings into the
  // state. Anything written to mSettings after its Encode would be lost. The state is held by
  // reference and has to outlive the panel.
  Array<unsigned char> map;
  Data::Encoder mapEncoder(map);
  Data::Encode(mapEncoder, mViewMap);
  BytesSetter::Set(mSettings, kViewMapKey, std::move(map));
  Array<unsigned char> settings;
  Data::Encoder encoder(settings);
  mSettings.Encode(encoder);
  BytesSetter::Set(mState, kStateKey, std::move(settings));
}

void Builder::OnSetProperty2(Address address, const void* value) {
  if (address != Address::Of<WString>(kPathKey)) return;
  // With no path open, the next update pass takes the new one from the settings. Setting the path
  // that is already open thus reads the file again, which Open alone would refuse.
  mPath.Clear();
  WritePath(mSettings, static_cast<const WString*>(value)->GetView());
  Update();
}

void Builder::OnGetProperty2(Address address, void* value) {
  if (address != Address::Of<Content>(kContentKey)) return;
  auto& content = *static_cast<Content*>(value);
  content.Get<0>() = mPath;
  content.Get<1>() = mCurrent->GetContent();
}

void Builder::OnUpdate() {
  std::uint64_t time = 0;
  // A changed stamp turns into a reload: the path moves to the settings and mPath is cleared, so
  // the code below finds nothing open and opens it afresh. A file without a stamp is left alone.
  if (!mPath.Empty() && System::GetFileStamp(mPath.GetView(), time) && time != mFileTime) {
    mFileTime = time;
    WritePath(mSettings, mPath.GetView());
    mPath.Clear();
  }
  Global* global = RunningGlobal();
  const Array<WStringView> files = global ? Private::GetFiles(*global) : Array<WStringView>();
  bool registered = false;
  for (WStringView file : files) registered = registered || Equal(file, mPath.GetView());
  // No stored path is nothing to open, not the empty path to open.
  const WString stored = registered ? WString() : ReadPath(mSettings);
  if (registered) {
    // The open file is still registered, so only its error record is brought up to date.
    mCurrent->SetError(Private::GetError(mPath.GetView()));
  } else if (stored.Empty() || !Private::Open(*this, stored, false)) {
    RemovePath(mSettings);
    if (files.Empty()) {
      mPath.Clear();
      mViewButton.Detach();
      // No page is meant by the empty key, so the null editor takes over.
      Private::AquireEditor(*this, WStringView(), Key32());
    } else if (mPath.Empty()) {
      // Nothing open and nothing stored to open: the first file of the menu,
      // not an empty page. An open file nobody registered stays open.
      Private::Open(*this, FirstListed(*global, files), false);
    }
  }
  const WString local = GetResourceLocalPath(mPath.GetView());
  GLX::SetText(mFileButton, WString(File::SplitFilename(local.GetView()).Get<1>()), Key32());
  mViewButton.Select(mCurrent->GetType() == TextPage::kType);
  GLX::Object::OnUpdate();
}

bool Builder::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  // The controls in the client area were put there by the current page, so their messages go to it
  // before the panel looks at its own keys.
  for (const GLX::Core::Object* at = &source; !GLX::Core::IsNull(*at); at = &at->GetParent())
    if (at == &mClientArea) return mCurrent->OnMessage(source, msg);

  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    Global* global = RunningGlobal();
    if (!global) return true;
    const Groups groups = ListByGroup(*global);
    GLX::Style& menuStyle = StyleOf(*mSheet, kMenuStyle);
    GLX::Style& sectionStyle = menuStyle.QueryChildByID(kSectionStyle, NullStyle());
    GLX::Style& errorStyle = menuStyle.QueryChildByID(kItemStyle, NullStyle()).QueryChildByID(kErrorStyle, NullStyle());
    for (const auto& group : groups) {
      // Without this a group with no files would show a heading with nothing under it.
      if (group.value.Empty()) continue;
      const Reference<GLX::Label> section(new (Heap{}) GLX::Label(group.key.GetView(), GLX::Text::kClipNone));
      section->SetStyle(sectionStyle);
      menu->AddSeparator(*section);
      for (const auto& file : group.value) {
        const WString local = GetResourceLocalPath(file.key.GetView());
        GLX::Object& item = menu->AddItem(local.GetView(), GLX::Text::kClipNone);
        GLX::SetTextClip(item, GLX::Text::kClipPath, Key32());
        // The item shows the local path but carries the registered one, which the select handler
        // below hands to Open.
        Data::Detail::Setter<WString>::Set(item, Key32(), file.key);
        if (file.value) {
          const Reference<GLX::Object> marker(new (Heap{}) GLX::Object());
          marker->SetStyle(errorStyle);
          marker->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
          marker->SetParent(item);
        }
        if (Equal(file.key.GetView(), mPath.GetView())) item.Focus();
      }
    }
    // The menu may outlive the panel: it answers only while the panel lives.
    const Vantor::Detail::WeakReference<GLX::Core::Object> self(static_cast<GLX::Core::Object*>(this));
    GLX::SetEventHandler(*menu, GLX::MsgID::kMenuSelect, [self](GLX::Object&, GLX::Msg& chosen) {
      GLX::Core::Object* panel = self.Get();
      GLX::Object* item = GLX::GetEventItem(chosen);
      // Items without a stored path fall through the search below, and the message counts as
      // handled in every case.
      if (!panel || GLX::Core::IsNull(*panel) || !item) return true;
      using PathSetter = Data::Detail::Setter<WString>;
      if (const auto* path = PathSetter::Find(*item, PathSetter::AddressOf(Key32()))) {
        Builder& builder = static_cast<Builder&>(*panel);
        Private::Open(builder, path->GetValue(), true);
        builder.Update();
      }
      return true;
    });
    return true;
  }

  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown)) {
    switch (GLX::ShortcutCode(msg)) {
      case kPrevious:
        Private::Cycle(*this, true);
        return true;
      case kNext:
        Private::Cycle(*this, false);
        return true;
      case kOpenMenu:
        mPopup->Open();
        return true;
      case kToggle:
        Private::ToggleView(*this);
        return true;
      default:
        // Other keys are reported as not handled.
        return false;
    }
  }

  if (&source == &mViewButton && GLX::IsClick(msg)) {
    Private::ToggleView(*this);
    return true;
  }
  return false;
}

// The operations.

bool Builder::Private::Open(Builder& builder, WString path, bool activate) {
  // Refuses the path that is already open. To load it again a caller clears mPath first, as
  // ToggleView and the update pass do.
  if (Equal(path.GetView(), builder.mPath.GetView())) return false;
  builder.mPath = path;
  std::uint64_t time = 0;
  // The stamp is taken before the bytes are read. A write that falls between the two then leaves a
  // newer stamp, which the next update pass notices; the other way round it would be missed.
  if (System::GetFileStamp(path.GetView(), time)) builder.mFileTime = time;

  Array<unsigned char> bytes = Detail::ReadResource(path.GetView());

  // Only txt and xml files can be seen in two ways, so only they use the remembered view, with
  // text as the default. Any other file opens as text, whatever the map says.
  Key32 type = TextPage::kType;
  if (File::CheckExtension(path.GetView(), WStringView(L"txt")) ||
      File::CheckExtension(path.GetView(), WStringView(L"xml"))) {
    type = *builder.mViewMap.SearchValue(Key32(path.GetView()), &TextPage::kType);
    builder.mViewButton.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    builder.mViewButton.SetParent(builder.mBar);
  } else {
    builder.mViewButton.Detach();
  }
  Interface& editor = AquireEditor(builder, path.GetView(), type);
  // The page gets its content before the error, and is activated last, when it has something to
  // show.
  editor.SetContent(path, std::move(bytes));
  editor.SetError(GetError(path.GetView()));
  if (activate) editor.Activate();
  builder.Update();
  return true;
}

Builder::Interface& Builder::Private::AquireEditor(Builder& builder, WStringView path, Key32 type) {
  // A page of the right type stays in place, and just its content is replaced by the caller.
  // Otherwise the old page and its controls leave before the new page fills the same client area.
  if (builder.mCurrent->GetType() != type) {
    builder.mCurrent->Detach();
    builder.mClientArea.Clear();
    const Reference<Interface>* page = builder.mEditors.SearchValue(type, nullptr);
    // A type with no page gives the null editor.
    builder.mCurrent = page ? page->Get() : builder.mNullEditor.Get();
    builder.mCurrent->PopulateClientArea(builder.mClientArea);
    builder.mCurrent->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    builder.mCurrent->SetParent(builder);
  }
  // Remembers the view for this path; the destructor stores it with the settings.
  builder.mViewMap.Retrieve(Key32(path)) = type;
  return *builder.mCurrent;
}

Array<WStringView> Builder::Private::GetFiles(const Global& global) {
  // The views point into strings held by the clients and are good only while those files stay
  // registered. Callers copy a path into a WString before they open it.
  Array<WStringView> files;
  global.EnumerateClients([&](Client& client) {
    client.EnumerateFiles([&](const WString& path, const Vantor::Object&) {
      for (WStringView known : files)
        if (Equal(known, path.GetView())) return;
      // Grows by doubling: starting empty it asks for 6, then from 6 for 14, then from 14 for 30.
      if (files.GetSize() == files.GetCapacity()) files.Reserve((files.GetSize() * 2 + 2) | 4);
      files.Append(path.GetView());
    });
  });
  return files;
}

const ErrorRecord* Builder::Private::GetError(WStringView path) {
  const ErrorRecord* found = nullptr;
  if (Global* global = RunningGlobal())
    global->EnumerateClients([&](Client& client) {
      // When several clients have an error for the path, the last one asked wins.
      if (const ErrorRecord* error = client.GetError(path)) found = error;
    });
  return found;
}

void Builder::Private::Cycle(Builder& builder, bool backwards) {
  Global* global = RunningGlobal();
  if (!global) return;
  const Array<WStringView> files = GetFiles(*global);
  const unsigned int count = files.GetSize();
  for (unsigned int i = 0; i < count; ++i) {
    // If the open file is not registered no entry matches, and nothing happens.
    if (!Equal(files[i], builder.mPath.GetView())) continue;
    // With 3 files, going back from the first gives (0 + 3 - 1) % 3 = 2, the last one. Without
    // adding count the unsigned 0 - 1 would wrap to 4294967295, whose remainder is 0. A single
    // file leads to itself, which Open refuses.
    const unsigned int next = backwards ? (i + count - 1) % count : (i + 1) % count;
    Open(builder, WString(files[next]), true);
    return;
  }
}

void Builder::Private::ToggleView(Builder& builder) {
  // A path with no entry starts with a key that is not the text type, so its first toggle gives
  // text.
  Key32& type = builder.mViewMap.Retrieve(Key32(builder.mPath.GetView()), Key32(0u));
  type = type == TextPage::kType ? PropertyPage::kType : TextPage::kType;
  WString path(builder.mPath);
  // The path is copied before this, as Open compares against mPath and would otherwise take the
  // file for already open. It then reads the new type from the map and loads the file into the
  // other page.
  builder.mPath.Clear();
  Open(builder, std::move(path), true);
}

namespace {
const Detail::ConsolePanelCtr gBuilderPanel(WStringView(L"Builder"), &Builder::Create, -1);
}  // namespace

}  // namespace Vantor::IDE

/// Asked for by every program that links the unit, so the panel's registration comes along.
extern "C" {
// A const at namespace scope is private to its unit unless it was declared extern before, so this
// declaration is what lets other units refer to the symbol.
extern const unsigned char kerf_ide_builder_panel;
const unsigned char kerf_ide_builder_panel = 1;
}
