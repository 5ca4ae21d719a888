/*
 * Shows one resource of the selected product as two copies, a local file and the server's chunk,
 * and moves it between them. What is shown follows from the selected product, the resource key and
 * the side: handlers change one of these and call Update, and OnUpdate then rereads both files,
 * compares them and rebuilds the preview. The server is asked only when the pair of product and
 * resource differs from the last one fetched, and its answer runs the update again. Paths of local
 * files live in the admin frame, not here, so TakeLocal is the way to change one. The key and side
 * outlast the panel through a setting written on destruction and read at the end of construction.
 */
#include "instrument/ui/AdminResourcesPanel.h"

#include "framework/core/Checksum.h"
#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "instrument/ui/Local.h"
#include "instrument/ui/Markup.h"
#include "instrument/ui/OpenContextMenu.h"
#include "instrument/ui/Shop.h"
#include "shell/DialogTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Notifications.h"
#include "shell/ShellOverlay.h"
#include "shell/StyledType.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Bytes = Vantor::Array<unsigned char>;
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using MarkupView = ORV::StyledType<GLX::ViewPort, 0>;

constexpr Vantor::Key32 kFooterStyle{"Footer"};
constexpr Vantor::Key32 kListStyle{"List"};
constexpr Vantor::Key32 kLocalStyle{"Local"};
constexpr Vantor::Key32 kCloudStyle{"Cloud"};
constexpr Vantor::Key32 kMatchStyle{"Match"};
constexpr Vantor::Key32 kUploadStyle{"Upload"};
constexpr Vantor::Key32 kImagePreviewStyle{"ImagePreview"};
constexpr Vantor::Key32 kMarkupStyle{"Markup"};
constexpr Vantor::Key32 kViewStyle{"View"};
/// The Key of the empty name: no resource is fetched under it.
constexpr Vantor::Key32 kEmptyKey{5381u};
constexpr double kBytesPerMegabyte = 1048576.0;
/// The bytes a cloud copy needs before it is worth saving.
constexpr unsigned int kMinimumSavedBytes = 5;
constexpr unsigned char kPngSignature[4] = {0x89, 0x50, 0x4E, 0x47};
constexpr unsigned int kStateBytes = 5;

// Click kinds are bits, tested with &, so one click can carry both: 6 is right and double at once.
constexpr unsigned char kClickRight = 2;
constexpr unsigned char kClickDouble = 4;

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
// The null style is the fallback of the lookup, so nested lookups can be chained without a test at
// each step.
GLX::Style& Child(const GLX::Style& style, Vantor::Key32 id) {
  return const_cast<GLX::Style&>(style).QueryChildByID(id, NullStyle());
}

Vantor::WString ToWide(Vantor::CStringView text) { return Vantor::ToWString(text); }

/// A single dropped path, or none.
const Vantor::WString* DroppedPath(GLX::Msg& msg) {
  // Yields null for foreign data and also for several files: two dropped paths count as none. The
  // pointer refers into the message's own array, so it must not be kept after the message is
  // handled.
  const Vantor::Object* data = Vantor::Data::Detail::Setter<Vantor::Object>::Get(msg, GLX::Property::kData);
  if (!data || !data->IsA<Paths>()) return nullptr;
  const Vantor::Array<Vantor::WString>& paths = static_cast<const Paths&>(*data).GetValue();
  return paths.GetSize() == 1 ? &paths[0] : nullptr;
}

bool StartsWithPng(const Bytes& bytes) {
  // The length test comes first, so fewer than four bytes give false and nothing is read past the
  // end.
  return bytes.GetSize() >= 4 && std::equal(kPngSignature, kPngSignature + 4, bytes.GetData());
}

}  // namespace

// The order matters: SaveLocal takes the first entry as its default, so "jpg" must stay ahead of
// "png". The entries carry no dot, because DescribeInvalidType adds "*." itself.
Vantor::Array<Vantor::WString> Admin::ResourcesPanel::GetFileExtensionsForType(std::uint32_t type) {
  Vantor::Array<Vantor::WString> extensions;
  if (type == kImageResource) {
    extensions.Append(Vantor::WString(L"jpg"));
    extensions.Append(Vantor::WString(L"png"));
  } else {
    extensions.Append(Vantor::WString(L"txt"));
  }
  return extensions;
}

Vantor::WString Admin::ResourcesPanel::DescribeBytes(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  if (bytes.GetSize() == 0) return Vantor::WString(kNotFound);
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  const unsigned int checksum = Vantor::Data::CalculateChecksum32(bytes);
  Vantor::WString text;
  for (unsigned int byte = 0; byte < 4; ++byte) {
    // The shift binds tighter than the mask, so each pass isolates one byte, lowest first. A
    // checksum of 0x12345678 gives 0x78, then 0x56, and so on, and the text begins "78563412".
    const unsigned int value = checksum >> (8 * byte) & 0xFFu;
    text.Append(kDigits[value >> 4]);
    text.Append(kDigits[value & 15]);
  }
  text.Append(Vantor::WStringView(L" (", 2));
  // 1572864 bytes divided by 1048576 give 1.5, shown as "1.50mb"; a file of 3000 bytes shows as
  // "0.00mb", so the checksum is what tells small files apart.
  text.Append(Vantor::ToWString(static_cast<double>(bytes.GetSize()) / kBytesPerMegabyte, 2).GetView());
  text.Append(Vantor::WStringView(L"mb)", 3));
  return text;
}

Vantor::WString Admin::ResourcesPanel::DescribeInvalidType(std::uint32_t type) {
  Vantor::WString text(L"Invalid file type (");
  const Vantor::Array<Vantor::WString> extensions = GetFileExtensionsForType(type);
  // The separator goes before every entry but the first, so the single text extension reads
  // "Invalid file type (*.txt supported)".
  for (unsigned int i = 0; i < extensions.GetSize(); ++i) {
    if (i > 0) text.Append(Vantor::WStringView(L", ", 2));
    text.Append(Vantor::WStringView(L"*.", 2));
    text.Append(extensions[i].GetView());
  }
  text.Append(Vantor::WStringView(L" supported)", 11));
  return text;
}

// The result points into the static table, so it stays valid for the whole run and is not owned by
// the caller.
const Descriptor* Admin::ResourcesPanel::Find(Vantor::Key32 key) noexcept {
  for (const Descriptor& resource : kResourceIDs)
    if (resource.GetKey() == key) return &resource;
  return nullptr;
}

Admin::ResourcesPanel::ResourcesPanel(Admin& admin, GLX::FilePanel& panel)
    : AbstractPanel(admin), mFilePanel(&panel), mSource(admin, Vantor::WStringView(L"Source", 6)) {
  for (unsigned int i = 0; i < kResourceCount; ++i) {
    GLX::Button& button = mResourceButtons[i];
    // The resource key doubles as the button's id: OnMessage reads it back with GetID when the
    // button is clicked.
    button.SetID(kResourceIDs[i].GetKey());
    GLX::SetText(button, ToWide(kResourceIDs[i].name), Vantor::Key32());
    button.SetStyle(admin.GetTabStyle());
    button.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    // The index is captured by value, so a drop goes to the resource of the button it lands on,
    // whichever resource is selected.
    button.SetHandler(GLX::MsgID::kDropExternal,
                      [this, i](GLX::Object&, GLX::Msg& msg) { return OnDropExternal(i, msg); });
    button.SetParent(mResourceRow);
  }
  // The source row keeps the local path and opens its folder, but is not laid out.
  mSource.value.EnableAutoFit(true, true);
  mPreview.EnableAutoFit(true, true);
  mResourceRow.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mPreview.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mFooter.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mLocal.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mCloud.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mMatch.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  // The upload button gets its alignment and text here but no parent; OnUpdate attaches it when
  // there is something to upload.
  mUpload.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  GLX::SetText(mUpload, Vantor::WString(L"Upload"), Vantor::Key32());
  mResourceRow.SetParent(*this);
  mPreview.SetParent(*this);
  mFooter.SetParent(*this);
  mLocal.SetParent(mFooter);
  mCloud.SetParent(mFooter);
  mMatch.SetParent(mFooter);
  // This sets fields only. The buttons and labels follow them at the next OnUpdate.
  ReadSavedState();
}

void Admin::ResourcesPanel::ReadSavedState() {
  const ORV::Bytes* saved = ORV::FindSetting(mAdmin->GetLocalSettings(), kResources);
  // The length is checked before any byte is read, which makes bytes[4] valid below. Bytes beyond
  // the fifth are ignored.
  if (!saved || saved->GetValue().GetSize() < kStateBytes) return;
  const Bytes& bytes = saved->GetValue();
  std::uint32_t key = 0;
  std::memcpy(&key, bytes.GetData(), sizeof key);
  const Descriptor* resource = Find(Vantor::Key32(key));
  // Both fields are checked before either is stored, so a bad side cannot leave a restored key
  // paired with the initial side.
  if (!resource || bytes[4] > kCloudSide) return;
  mResourceKey = resource->GetKey();
  mResourceType = TypeOf(*resource);
  mSide = bytes[4];
}

Admin::ResourcesPanel::~ResourcesPanel() {
  const std::uint32_t key = mResourceKey.GetValue();
  // The shifts fix the byte order: key 0x11223344 is stored as 44 33 22 11, followed by the side.
  // ReadSavedState must be changed together with this layout.
  Bytes state{static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
              static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24), mSide};
  ORV::StoreSetting(mAdmin->GetLocalSettings(), kResources, std::move(state));
  // The widgets are members, so they are taken out of the tree before they are destroyed, inner
  // ones first: the upload button may hang under the local button, and the footer goes after its
  // three children.
  mUpload.Detach();
  mPreview.Clear();
  for (GLX::Button& button : mResourceButtons) button.Detach();
  for (GLX::Object* child : {static_cast<GLX::Object*>(&mLocal), static_cast<GLX::Object*>(&mCloud), &mMatch,
                             &mResourceRow, &mPreview, &mFooter})
    child->Detach();
}

void Admin::ResourcesPanel::OnRefresh() {
  // OnUpdate returns early for product 0, so a stored 0 can never equal the product it compares,
  // and the next update with a product must fetch.
  mFetchedProduct = 0;
  mFetchedResource = kEmptyKey;
}

void Admin::ResourcesPanel::OnSetStyle(const GLX::Style& style) {
  AbstractPanel::OnSetStyle(style);
  GLX::Style& footer = Child(style, kFooterStyle);
  mFooter.SetStyle(footer);
  mResourceRow.SetStyle(mAdmin->GetPropertyStyle());
  mPreview.SetStyle(Child(style, kListStyle));
  // The styles nest: upload is looked up inside local, and local inside footer. The resource row
  // alone takes its style from the admin frame.
  GLX::Style& local = Child(footer, kLocalStyle);
  mLocal.SetStyle(local);
  mUpload.SetStyle(Child(local, kUploadStyle));
  mCloud.SetStyle(Child(footer, kCloudStyle));
  mMatch.SetStyle(Child(footer, kMatchStyle));
}

void Admin::ResourcesPanel::OnUpdate() {
  AbstractPanel::OnUpdate();
  // 1-2: the current resource and side selected.
  mResourceType = kImageResource;
  mLocal.Select(mSide == kLocalSide);
  mCloud.Select(mSide == kCloudSide);
  mResourceRow.Select(false);
  for (GLX::Button& button : mResourceButtons) button.Select(false);
  // The type is derived again from the key on each update, because a click on a resource button
  // changes only the key.
  for (unsigned int i = 0; i < kResourceCount; ++i) {
    if (kResourceIDs[i].GetKey() != mResourceKey) continue;
    mResourceType = TypeOf(kResourceIDs[i]);
    mResourceButtons[i].Select(true);
  }
  // 3-4.
  mPreview.Clear();
  // Detached before the early return below, so that no upload button remains when no product is
  // selected.
  mUpload.Detach();
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  if (product == 0) {
    // Emptying both arrays keeps bytes of the previous product from being offered by the menu or
    // saved.
    mLocalBytes.SetSize(0);
    mCloudBytes.SetSize(0);
    return;
  }
  // 5-6: the paths, and the server's copy asked for once per (product, resource).
  const Vantor::WString local = mAdmin->GetLocal(product, mResourceKey, Vantor::WStringView());
  const Vantor::WString chunk = mProducts->GetChunkPath(mAdmin->GetSelectedRecord(), mResourceKey);
  if (product != mFetchedProduct || mResourceKey != mFetchedResource) {
    // The pair is recorded before the request goes out. The answer calls Update, which then finds
    // the pair unchanged and does not ask again; recorded later, an immediate answer would start
    // another request.
    mFetchedProduct = product;
    mFetchedResource = mResourceKey;
    ORV::DiscardOverlay(*this, ORV::kOverlayID);
    GLX::SetText(mSource.value, local, Vantor::Key32());
    // The request may finish after the panel has gone, so its callbacks hold only a weak reference
    // and do not keep the panel alive.
    const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
    const auto again = [self] {
      GLX::Core::Object* object = self.Get();
      if (object->IsA<ResourcesPanel>()) object->Update();
    };
    mAdmin->GetShop().GetResource(product, mResourceKey, again, again);
  }
  // 7-8: both sides read and compared.
  mLocalBytes = local.Empty() ? Bytes() : Vantor::File::Open(local.GetView());
  // An empty path means no copy and gives an empty array without touching the disk; DescribeBytes
  // turns that into "Not found".
  mCloudBytes = chunk.Empty() ? Bytes() : Vantor::File::Open(chunk.GetView());
  GLX::SetText(mLocal, DescribeBytes(mLocalBytes.GetView()), Vantor::Key32());
  GLX::SetText(mCloud, DescribeBytes(mCloudBytes.GetView()), Vantor::Key32());
  // Sizes are compared first, so 3000 against 3001 bytes is settled without these checksums. The
  // contents are not compared byte by byte, and two missing copies count as a match.
  const bool match = mLocalBytes.GetSize() == mCloudBytes.GetSize() &&
                     Vantor::Data::CalculateChecksum32(mLocalBytes.GetView()) ==
                         Vantor::Data::CalculateChecksum32(mCloudBytes.GetView());
  mMatch.Select(match);
  // 9-11.
  ShowPreview(mSide == kLocalSide ? local.GetView() : chunk.GetView());
  (mSide == kLocalSide ? mCloud : mLocal).Select(false);
  // The button sits inside the local label and appears only while the local side is shown and its
  // file has bytes.
  if (mSide == kLocalSide && !mLocalBytes.Empty()) mUpload.SetParent(mLocal);
}

void Admin::ResourcesPanel::ShowPreview(Vantor::WStringView path) {
  // Held from the start: the markup parser retains and releases what it fills.
  Vantor::Reference<GLX::Object> preview(*new (Vantor::Heap{}) GLX::Object());
  // OnMessage recognises the preview by the address of mPreview, so the object placed inside it
  // must not take the clicks itself.
  preview->EnableMouse(false, false);
  if (!path.Empty()) {
    if (mResourceType == kImageResource) {
      const Vantor::Reference<GLX::Detail::Image> image = CreateImage(path, 2);
      Vantor::Data::Detail::Setter<GLX::Detail::Image>::Set(*preview, Vantor::Key32(), *image);
      preview->SetStyle(Child(GetBaseStyle(), kImagePreviewStyle));
    } else {
      const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
      Vantor::Reference<GLX::Object> view(*new (Vantor::Heap{}) MarkupView(*look, false, false, false));
      view->EnableMouse(false, false);
      // Styled once inside the view, which styles its content as its own.
      static_cast<MarkupView&>(*view).SetContent(*preview);
      preview->SetStyle(Child(Child(mAdmin->GetStyleSheet(), kViewStyle), kMarkupStyle));
      ParseMarkup(Vantor::File::Open(path).GetView(), *preview);
      // From here the name stands for the outer view, so the alignment and parent set below apply
      // to it and not to the parsed content. With an empty path neither branch runs and a blank
      // object is placed.
      preview = view;
    }
  }
  preview->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  preview->SetParent(mPreview);
}

bool Admin::ResourcesPanel::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  // Without a product nothing is handled here, neither clicks nor drops nor keys.
  if (product == 0) return false;
  if (const unsigned char click = GLX::IsClick(msg)) {
    if (&source == &mPreview && (click & kClickRight)) {
      OpenMenu();
      return true;
    }
    for (const GLX::Button& button : mResourceButtons) {
      if (&source != &button) continue;
      // Only the key changes here; OnUpdate works out the type, the selection and whether a fetch
      // is due.
      mResourceKey = button.GetID();
      Update();
      return true;
    }
    if (&source == &mSource.value && (click & kClickDouble)) {
      const Vantor::WString local = mAdmin->GetLocal(product, mResourceKey, Vantor::WStringView());
      if (!local.Empty()) Vantor::System::Launch(Vantor::File::SplitFilename(local.GetView()).Get<0>());
    } else if (&source == &mLocal || &source == &mCloud) {
      mSide = &source == &mLocal ? kLocalSide : kCloudSide;
      Update();
    } else if (&source == &mUpload) {
      UploadResource();
    } else if (&source == &mPreview && (click & kClickDouble)) {
      OpenResource();
    }
    // A click that matched no branch is still reported as handled, for example a single left click
    // on the preview.
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kDropExternal) {
    // Drops reported by a child are swallowed; only one on the panel itself sets the file of the
    // current resource. A dropped folder is ignored below.
    if (&source != this) return true;
    const Vantor::WString* path = DroppedPath(msg);
    if (path && !Vantor::System::IsFolder(path->GetView())) TakeLocal(path->GetView());
    return true;
  }
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == Vantor::System::kKeyF5) {
    // F5 rereads both files from disk. The fetched pair is left alone, so it does not ask the
    // server again, unlike an update after OnRefresh.
    Update();
    return true;
  }
  return false;
}

bool Admin::ResourcesPanel::OnDropExternal(unsigned int index, GLX::Msg& msg) {
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  if (product == 0 || index >= kResourceCount) return true;
  const Descriptor& resource = kResourceIDs[index];
  const std::uint32_t type = TypeOf(resource);
  const Vantor::WString* path = DroppedPath(msg);
  if (path) {
    const Vantor::WStringView extension = Vantor::File::SplitExtension(path->GetView()).Get<1>();
    for (const Vantor::WString& accepted : GetFileExtensionsForType(type)) {
      if (!(accepted == extension)) continue;
      // The key must be set before TakeLocal, which files the path under the current resource;
      // otherwise the path would go to the one selected before.
      mResourceKey = resource.GetKey();
      mResourceType = type;
      TakeLocal(path->GetView());
      return true;
    }
  }
  // Reached for a wrong extension and also when there is no single path. "photo.JPG" on an image
  // button ends here, since the comparison respects case.
  ORV::EmitNotification(*this, DescribeInvalidType(type).GetView(), Vantor::Key32());
  return true;
}

void Admin::ResourcesPanel::TakeLocal(Vantor::WStringView path) {
  mSide = kLocalSide;
  mAdmin->SetLocal(mAdmin->GetSelectedProduct(), mResourceKey, path);
  // The update comes last so that it reads the path just stored and shows the local side.
  Update();
}

void Admin::ResourcesPanel::OpenMenu() {
  GLX::ContextMenu& menu = OpenContextMenu();
  ResourcesPanel* owner = this;
  // Shift is sampled once, when the menu opens, and adds the entry that discards something: the
  // server copy or the local path, depending on the side. The handlers hold a plain pointer, so
  // the panel must outlive the menu.
  const bool shift = (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0;
  GLX::SetEventHandlerVoid(menu.AddItem(L"Open", GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                           [owner] { owner->OpenResource(); });
  if (mSide == kCloudSide) {
    GLX::Object& save = menu.AddItem(L"Save Local", GLX::Text::kClipNone);
    // The entry stays visible but inactive when there are no server bytes to write.
    save.Activate(!mCloudBytes.Empty());
    GLX::SetEventHandlerVoid(save, GLX::MsgID::kMouseDown, [owner] { owner->SaveLocal(); });
    if (shift)
      GLX::SetEventHandlerVoid(menu.AddItem(L"Delete on Server", GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                               [owner] { owner->DeleteOnServer(); });
    return;
  }
  GLX::Object& upload = menu.AddItem(L"Upload", GLX::Text::kClipNone);
  upload.Activate(!mLocalBytes.Empty());
  GLX::SetEventHandlerVoid(upload, GLX::MsgID::kMouseDown, [owner] { owner->UploadResource(); });
  if (shift)
    GLX::SetEventHandlerVoid(menu.AddItem(L"Forget Local", GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                             [owner] { owner->ForgetLocal(); });
}

void Admin::ResourcesPanel::OpenResource() {
  const Vantor::WString path =
      GLX::ShowFileDialog(mAdmin->GetLocalSettings(), kLocation, false, kOpenTitle,
                          GetFileExtensionsForType(mResourceType).GetView(), Vantor::WStringView(), *mFilePanel);
  // The product is checked after the dialog closes, because TakeLocal files the path under
  // whichever product is selected at that moment.
  if (path.Empty() || mAdmin->GetSelectedProduct() == 0) return;
  TakeLocal(path.GetView());
}

void Admin::ResourcesPanel::SaveLocal() {
  if (mCloudBytes.GetSize() < kMinimumSavedBytes) return;
  const Vantor::Array<Vantor::WString> extensions = GetFileExtensionsForType(mResourceType);
  // An image's extension follows its content: a PNG signature gives "png", any other image "jpg",
  // and text "txt".
  const Vantor::WString extension(mResourceType == kImageResource && StartsWithPng(mCloudBytes) ? Vantor::WString(L"png")
                                                                                                : extensions[0]);
  const Vantor::WString path = GLX::ShowFileDialog(mAdmin->GetLocalSettings(), kLocation, true, kSaveTitle,
                                                   {&extension, 1}, Vantor::WStringView(), *mFilePanel);
  // The local path changes only after a successful write, so a cancelled dialog or a failed save
  // leaves the previous local file in place.
  if (path.Empty() || !Vantor::File::Save(path.GetView(), mCloudBytes.GetView())) return;
  TakeLocal(path.GetView());
}

// An empty chunk is what deletion means here, sent by the same route as an upload.
void Admin::ResourcesPanel::DeleteOnServer() { SendChunk(Bytes()); }

void Admin::ResourcesPanel::ForgetLocal() { TakeLocal(Vantor::WStringView()); }

void Admin::ResourcesPanel::UploadResource() {
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  if (product == 0) return;
  const Vantor::WString local = mAdmin->GetLocal(product, mResourceKey, Vantor::WStringView());
  if (local.Empty()) return;
  // The file is read again instead of using mLocalBytes, so edits made since the last update are
  // sent.
  Bytes bytes = Vantor::File::Open(local.GetView());
  // An empty read stops here, because sending no bytes would do what DeleteOnServer does.
  if (bytes.Empty()) return;
  SendChunk(std::move(bytes));
}

void Admin::ResourcesPanel::SendChunk(Bytes bytes) {
  Quarry::Database::Fields fields;
  // Only the current resource's field is filled in, and the bytes are moved into it rather than
  // copied.
  fields.Retrieve(mResourceKey) = std::move(bytes);
  mProducts->UpdateItem(mAdmin->GetSelectedRecord(), fields);
}

}  // namespace Plexa::Nimbus
