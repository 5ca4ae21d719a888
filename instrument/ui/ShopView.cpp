/*
 * Links a content view to the shop. Rows become paths to open, audition or drag, and selected rows
 * of a missing sound pack queue its download under the class that the constructor registers. The
 * button, visualiser, close and cover-art callbacks hold weak references and check the object's
 * type before they cast it. The admin window's open flag and rectangle are kept in the global
 * settings, so a later view can restore what an earlier one left.
 */
#include "instrument/ui/ShopView.h"

#include "framework/core/Conversions.h"
#include "framework/core/WeakReference.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Context.h"
#include "framework/system/Library.h"
#include "framework/system/Listener.h"
#include "framework/system/ReleaseAtTick.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/ui/Local.h"
#include "instrument/ui/SoundPack.h"
#include "instrument/ui/Styles.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cells.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

#include <cstring>
#include <string_view>

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;

constexpr Vantor::Key32 kBrowse{"Browse"};
constexpr Vantor::Key32 kIcon{"Icon"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
using Table = ORV::Database::Table;
using Record = Table::RecordType;
using Column = ORV::Database::Column;

// A table without the column and a column without text look the same to the caller: both give an
// empty view.
Vantor::CStringView TextCell(const Record& row, Vantor::Key32 id) {
  const Column* column = Quarry::Database::GetColumnByID(row.GetTable(), id);
  return column ? Quarry::GetCellText(row, *column) : Vantor::CStringView();
}

constexpr Vantor::Key32 kFooter{"footer"};
constexpr Vantor::Key32 kButton{"button"};
/// A child window, its frame drawn by the platform.
constexpr unsigned int kAdminWindowStyle = 5;
constexpr GLX::Point kAdminPosition{66, 66};

// Null while the shared library does not exist. Each caller tests for that and goes on without
// remembering anything.
Vantor::File::PropertySet* GlobalSettings() {
  return ORV::Library::Exists() ? &ORV::global->GetSettings() : nullptr;
}

/// kPath, kName, "." and the file type's label in lower case.
Vantor::CString FileOf(const Record& record) {
  // A kPath of "Drums/", a kName of "Kick" and the type "WAV" give "Drums/Kick.wav". No separator
  // is put between path and name, so kPath has to bring its own.
  Vantor::CString file(TextCell(record, kPath));
  file.Append(TextCell(record, kName));
  file.Append('.');
  // Adding 32 takes 'A' (65) to 'a' (97); characters outside A to Z pass unchanged. Without a type
  // column the result ends in the dot.
  if (const Column* type = Quarry::Database::GetColumnByID(record.GetTable(), kFileType))
    for (char c : Quarry::GetEnum(record, *type)) file.Append(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  return file;
}

}  // namespace

Shop::View::View(Shop& shop, Quarry::DatabaseView& view, Vantor::Key32 key, GLX::FilePanel& panel)
    : ViewManager(shop, view),
      mShop(&shop),
      mThumbnailStyle(&const_cast<GLX::Style&>(StyleOrNull(StyleID::kNimbus)).QueryChildByID(kIcon, NullStyle())) {
  // The panel is captured by reference because the class callback has no parameter for it, so it
  // must live as long as the registration, not just through this constructor.
  RegisterDownloadClass(
      kSoundPackClass,
      [&panel](Vantor::Key32 classKey, Vantor::CStringView url, Vantor::Array<unsigned char>& data) {
        return OnConfirmDownload(classKey, url, data, panel);
      },
      &PreInstallSoundPack, &InstallSoundPack);
  SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  SetParent(view.GetClientArea(Quarry::DatabaseView::kHeaderArea));
  if (view.GetDatabase().CheckAccess(Quarry::AccessLevel::kWrite)) {
    const GLX::Style& footer = const_cast<GLX::Style&>(StyleOrNull(StyleID::kBrowser)).QueryChildByID(kFooter, NullStyle());
    mAdminButton = new (Vantor::Heap{}) GLX::Button(Vantor::WString(kAdmin));
    mAdminButton->SetStyle(const_cast<GLX::Style&>(footer).QueryChildByID(kButton, NullStyle()));
    GLX::SetTextClip(*mAdminButton, GLX::Text::kClipNone, Vantor::Key32());
    mAdminButton->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mAdminButton->SetParent(view.GetClientArea(Quarry::DatabaseView::kFooterArea));
    // A view that has no window yet gets the null window, so that *parent can be used either way.
    // The choice is made once, here; the click handler does not look the window up again.
    Vantor::Reference<Vantor::System::Window> parent(
        view.HasWindow() ? &view.GetWindow().GetPlatformWindow() : Vantor::Detail::NullInstance<Vantor::System::Window>::instance);
    // A strong reference would close a ring: this manager holds the button, the button its
    // handler, and the handler this manager.
    const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
    GLX::SetEventHandlerVoid(*mAdminButton, GLX::MsgID::kMouseDown, [self, parent] {
      GLX::Core::Object* manager = self.Get();
      if (manager->IsA<View>()) static_cast<View*>(manager)->ToggleAdminPanel(*parent);
    });
    // The window is still closed in a new view, so toggling opens it. This needs the setting to be
    // present and true; the default is false.
    if (Vantor::File::PropertySet* settings = GlobalSettings())
      if (ORV::ReadBoolSetting(*settings, kAdminOpenSetting, false)) ToggleAdminPanel(*parent);
  }
  // Setup for all views has to stay above this return; what follows is for the browse view alone.
  if (key != kBrowse) return;
  // Weak: the view keeps the visualiser, and this manager lives in the view.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  // The visualiser must return an object by reference, so when the manager is gone it makes an
  // empty one instead of returning nothing.
  view.RegisterTagVisualiser(kProduct, [self](const Column& column, Vantor::Key32 tag) -> GLX::Object& {
    GLX::Core::Object* manager = self.Get();
    if (manager->IsA<View>()) return static_cast<View*>(manager)->CreateThumbnail(column, tag);
    return *new (Vantor::Heap{}) GLX::Object();
  });
}

GLX::Object& Shop::View::CreateThumbnail(const Column&, Vantor::Key32 tag) {
  if (const Library* library = mShop->FindByName(tag)) return *new (Vantor::Heap{}) Thumbnail(*this, *library);
  GLX::Object& placeholder = *new (Vantor::Heap{}) GLX::Object();
  placeholder.SetStyle(const_cast<GLX::Style&>(*mThumbnailStyle));
  return placeholder;
}

Shop::View::Thumbnail::Thumbnail(View& view, const Library& library)
    : Label(Vantor::ToWString(library.name.GetView()), GLX::Text::kClipRight),
      mShop(&view.GetShop()),
      mLibrary(library) {
  SetMouseCursor(Vantor::System::kMouseCursorPointer);
  SetStyle(const_cast<GLX::Style&>(view.GetThumbnailStyle()));
  // Set before the request, so that a reply arriving while GetResource still runs can clear it;
  // set afterwards, the state would stay on.
  SetState(kDownloading, 0);
  // Weak: the shop keeps the request, which keeps the callbacks.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  // Looks the label up when a callback runs, not when it is made. If the label has gone the result
  // is null and the callback does nothing.
  const auto thumbnail = [self]() -> Thumbnail* {
    GLX::Core::Object* object = self.Get();
    return object->IsA<Thumbnail>() ? static_cast<Thumbnail*>(object) : nullptr;
  };
  mShop->GetResource(
      library.productID, kCoverArt,
      [thumbnail] {
        if (Thumbnail* found = thumbnail()) found->OnDownload();
      },
      [thumbnail] {
        if (Thumbnail* found = thumbnail()) found->OnFail();
      });
}

// kDownloading stays set until OnUpdate has put the image in place.
void Shop::View::Thumbnail::OnDownload() { Update(); }

void Shop::View::Thumbnail::OnFail() {
  const GLX::Core::Context access;
  ClearState(kDownloading);
}

void Shop::View::Thumbnail::OnUpdate() {
  Label::OnUpdate();
  // The request went out by productID, but the stored chunk is found by recordID; the label's own
  // copy of the library supplies both.
  const Vantor::WString path = mShop->GetProductDatabase().GetChunkPath(mLibrary.recordID, kCoverArt);
  const Vantor::Reference<GLX::Detail::Image> image = CreateImage(path.GetView(), 2);
  Vantor::Data::Detail::Setter<GLX::Detail::Image>::Set(*this, Vantor::Key32(), *image);
  ClearState(kDownloading);
  // Comes after the image is set, because the new image changes what has to be laid out.
  Realign();
}

Shop::View::~View() {
  if (mAdminWindow.Get()) {
    // Reads the rectangle from the window, so it must run before the references are dropped below.
    // Setting the flag here marks the window as open at the end, unlike a close by the user, which
    // removes it.
    StoreAdminRect();
    if (Vantor::File::PropertySet* settings = GlobalSettings()) ORV::StoreBoolSetting(*settings, kAdminOpenSetting, true);
  }
  // The toolkit window draws on its platform window until it ends.
  mAdminWindow = nullptr;
  mAdminPlatform = nullptr;
  // The button's parent is the view's footer area, not this manager, so it has to be taken out by
  // hand.
  if (mAdminButton.Get()) mAdminButton->Detach();
}

void Shop::View::StoreAdminRect() {
  Vantor::File::PropertySet* settings = GlobalSettings();
  if (!settings || !mAdminWindow.Get()) return;
  const GLX::Rect& rect = mAdminWindow->GetRect();
  // ToggleAdminPanel reads the values back in this same order.
  const float values[4] = {rect.x, rect.y, rect.width, rect.height};
  Vantor::Array<unsigned char> bytes;
  for (const float value : values) {
    unsigned char raw[4];
    // Copies the float's bytes as they lie in memory. Four floats of 4 bytes make the 16 that
    // ToggleAdminPanel insists on.
    std::memcpy(raw, &value, sizeof raw);
    for (const unsigned char c : raw) bytes.Append(c);
  }
  ORV::StoreSetting(*settings, kAdminWindowSetting, std::move(bytes));
}

// The button, the frame's close message and the reopening in the constructor all come through
// here; mAdminWindow alone decides between opening and closing.
void Shop::View::ToggleAdminPanel(Vantor::System::Window& parent) {
  Vantor::File::PropertySet* settings = GlobalSettings();
  if (mAdminWindow.Get()) {
    StoreAdminRect();
    // Without the flag the next view leaves the window closed.
    if (settings) ORV::RemoveSetting(*settings, kAdminOpenSetting);
    // Not inside the close request that closes it, which still runs in its
    // objects; the toolkit window goes before the platform window it draws on.
    Vantor::System::ReleaseAtNextTick(Vantor::Reference<Vantor::Object>(mAdminWindow.Get()),
                                      Vantor::Reference<Vantor::Object>(mAdminPlatform.Get()));
    // Cleared at once, though the objects live until the next tick: a second toggle before then
    // opens a new window instead of closing the old one twice.
    mAdminWindow = nullptr;
    mAdminPlatform = nullptr;
    return;
  }
  // The platform window comes first because the toolkit window is built on it.
  mAdminPlatform = Vantor::System::Window::Create(kAdminWindowStyle, true).Get();
  mAdminWindow = new (Vantor::Heap{}) GLX::Window(*mAdminPlatform, parent);
  mAdminPlatform->SetTitle(kAdmin);
  mAdminWindow->SetPosition(kAdminPosition);
  GLX::Object& frame = mShop->CreateBuilder();
  mAdminWindow->SetContent(frame);
  mAdminWindow->SetDisplayMode(Vantor::System::kWindowNormal);
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  const Vantor::Reference<Vantor::System::Window> owner(&parent);
  // mAdminWindow is set by the time this message comes, so the toggle takes its closing branch.
  GLX::SetEventHandlerVoid(frame, GLX::MsgID::kClose, [self, owner] {
    GLX::Core::Object* manager = self.Get();
    if (manager->IsA<View>()) static_cast<View*>(manager)->ToggleAdminPanel(*owner);
  });
  // The fallback is the rectangle the window has now. A stored value replaces it whole, position
  // and size, but only when it is exactly 16 bytes long.
  GLX::Rect rect = mAdminWindow->GetRect();
  if (settings)
    if (const ORV::Bytes* stored = ORV::FindSetting(*settings, kAdminWindowSetting);
        stored && stored->GetValue().GetSize() == 16) {
      float values[4];
      std::memcpy(values, stored->GetValue().GetData(), sizeof values);
      rect = GLX::Rect{values[0], values[1], values[2], values[3]};
    }
  // Set on opening already, so the flag does not depend on the destructor being run.
  if (settings) ORV::StoreBoolSetting(*settings, kAdminOpenSetting, true);
  mAdminWindow->SetRect(rect);
}

Vantor::WString Shop::View::GetDownloadDescription(Vantor::Key32,
                                                   Vantor::ArrayViewOfType<const unsigned char> clientData) const {
  // OnUpdateSelection writes only the name; the folder is added at confirmation. Reading therefore
  // has to work with the second text still missing, and it does.
  return ReadSoundPackData(clientData).name;
}

Vantor::WString Shop::View::GetItemPath(const Record& record, bool preview) const {
  const Library* library = mShop->FindByRecord(record);
  if (library && (library->type == kEngineLibrary || library->type == kSoundPackLibrary)) {
    const Vantor::WString volume = mShop->GetVolume(*library);
    Vantor::WString path(volume);
    path.Append(Vantor::ToWString(FileOf(record).GetView()).GetView());
    // An engine path is returned unchecked, while a sound pack's path is given only when its
    // volume exists.
    if (library->type == kEngineLibrary || Plexa::Exists(volume.GetView())) return path;
    // Only an audition tells the user why nothing happens; opening or dragging just gets the empty
    // path.
    if (preview) {
      Vantor::WString text(kPleaseInstall);
      text.Append(Vantor::ToWString(library->name.GetView()).GetView());
      text.Append(L'\'');
      if (Quarry::DatabaseView* view = GetView()) ORV::EmitNotification(*view, text.GetView(), Vantor::Key32());
    }
    return Vantor::WString();
  }
  if (!GetDatabase().IsA<Quarry::Cloud::Database>()) return Vantor::WString();
  return Locator::MakeCloudPath(GetDatabase(), record, preview ? kPreview : kContent);
}

void Shop::View::OnUpdateSelection(const Quarry::DatabaseView::Selection& selection) {
  // Runs before the early returns, so offers from the previous selection go even when there is no
  // view or no result.
  ClearDownloadQueue();
  Quarry::DatabaseView* view = GetView();
  if (!view) return;
  const Quarry::Query::Results* results = view->GetQuery().GetResults();
  if (!results) return;
  Table& table = const_cast<Table&>(results->GetTable());
  for (const auto& selected : selection) {
    // A key is a position in the result's index list, not a table row: with indices 7, 3, 9 the
    // key 2 means row 9. Keys past the end are skipped.
    if (selected.key >= results->GetIndices().GetSize()) continue;
    const Record record(table, results->GetIndices()[selected.key]);
    const Library* library = mShop->FindByRecord(record);
    if (!library || library->type != kSoundPackLibrary) continue;
    if (Plexa::Exists(mShop->GetVolume(*library).GetView())) continue;
    // The address comes from the library's product record, not from the selected row.
    Vantor::CStringView url = TextCell(library->product, kContentURL);
    if (url.GetSize() <= 1) continue;
    // The download manager takes the host and path and fetches over HTTPS.
    constexpr std::string_view kScheme = "https://";
    if (std::string_view(url.GetData(), url.GetSize()).substr(0, kScheme.size()) == kScheme)
      url = Vantor::CStringView(url.GetData() + kScheme.size(),
                                url.GetSize() - static_cast<unsigned int>(kScheme.size()));
    Vantor::Array<unsigned char> data;
    AppendSoundPackText(data, Vantor::ToWString(library->name.GetView()).GetView());
    QueueDownload(url, kSoundPackClass, data.GetView());
  }
}

}  // namespace Plexa::Nimbus
